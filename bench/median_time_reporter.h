// The console reporter of the benchmarks that print a ratio against a peer: it prints as the
// console reporter does and keeps each benchmark's median real time per iteration, so that
// main() can compare two benchmarks run with repetitions (run_ratio does the whole of such a
// main). Used on the benchmark thread only.
#pragma once

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "ratio_line.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::bench {

class MedianTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        seconds_[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of the benchmark named `name` in seconds per iteration; 0 when it did not run.
  double time_of(const std::string& name) const {
    auto found = seconds_.find(name);
    return found == seconds_.end() ? 0.0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

// Runs the benchmarks, then prints the closing lines of ratio_line.h: the median of `ours` over
// that of `peer`. Returns main's status: 1, with a message naming `program`, when either
// benchmark did not run.
inline int run_ratio(int argc, char** argv, std::string_view program, const std::string& ours,
                     const std::string& peer, std::string_view ratio_name, std::string_view peer_label) {
  benchmark::Initialize(&argc, argv);
  MedianTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double our_time = reporter.time_of(ours);
  const double peer_time = reporter.time_of(peer);
  if (our_time <= 0.0 || peer_time <= 0.0) {
    fmt::print(stderr, "{}: both benchmarks must run\n", program);
    return 1;
  }
  print_ratio_line(ratio_name, our_time, peer_time, peer_label);
  return 0;
}

}  // namespace tamrel::bench
