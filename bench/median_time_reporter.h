// The console reporter of the benchmarks that print a ratio against a peer: it prints as the
// console reporter does and keeps each benchmark's median real time per iteration, so that
// main() can compare two benchmarks run with repetitions (run_ratio does the whole of such a
// main). Used on the benchmark thread only.
#pragma once

#include <benchmark/benchmark.h>
#include <fmt/format.h>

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
        nanoseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of the benchmark named `name`, in the unit it reported; 0 when it did not run.
  double time_of(const std::string& name) const {
    auto found = nanoseconds_.find(name);
    return found == nanoseconds_.end() ? 0.0 : found->second;
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

// Runs the benchmarks, then prints the last line "<ratio_name>: N.NNx (<peer_label>)", the
// median of `numerator` over that of `denominator`. Returns main's status: 1, with a message
// naming `program`, when either benchmark did not run.
inline int run_ratio(int argc, char** argv, std::string_view program, const std::string& numerator,
                     const std::string& denominator, std::string_view ratio_name, std::string_view peer_label) {
  benchmark::Initialize(&argc, argv);
  MedianTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double top = reporter.time_of(numerator);
  const double bottom = reporter.time_of(denominator);
  if (top <= 0.0 || bottom <= 0.0) {
    fmt::print(stderr, "{}: both benchmarks must run\n", program);
    return 1;
  }
  fmt::print("{}: {:.2f}x ({})\n", ratio_name, top / bottom, peer_label);
  return 0;
}

}  // namespace tamrel::bench
