// The closing lines every benchmark prints for each comparison with a peer tool:
//
//   figures <name>: ours=<value><unit> peer=<value><unit>
//   <name>: N.NNx (<peer label>)
//
// The ratio is always our figure divided by the peer's figure for the same work (times, or
// peak memory against the input size), so below 1.00x is better than the peer on every line and
// `scripts/bench` reads every benchmark the same way. The figures line carries the two numbers
// behind the ratio for the benchmark table. Called from a benchmark's main thread.
#pragma once

#include <fmt/format.h>

#include <string_view>

namespace tamrel::bench {

// Prints the figures line and the ratio line. `ours` and `peer` are in `unit` ("s" for seconds
// unless a benchmark compares something else); a peer figure of zero prints "inf".
inline void print_ratio_line(std::string_view name, double ours, double peer, std::string_view peer_label,
                             std::string_view unit = "s") {
  fmt::print("figures {}: ours={:.6g}{} peer={:.6g}{}\n", name, ours, unit, peer, unit);
  if (peer > 0.0) {
    fmt::print("{}: {:.2f}x ({})\n", name, ours / peer, peer_label);
  } else {
    fmt::print("{}: infx ({})\n", name, peer_label);
  }
  std::fflush(stdout);
}

}  // namespace tamrel::bench
