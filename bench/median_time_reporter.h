// The console reporter of the benchmarks that print a ratio against a peer: it prints as the
// console reporter does and keeps each benchmark's median real time per iteration, so that
// main() can compare two benchmarks run with repetitions. Used on the benchmark thread only.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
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

}  // namespace tamrel::bench
