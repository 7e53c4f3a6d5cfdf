// The cost of a debug event that the default filter refuses, against the least such a decision
// can cost under a reader-writer lock: one shared acquire and release plus one atomic load.
// Both run in the same process; the ratio is printed last.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

#include "logging/diagnostic_event.h"
#include "bench/ratio_line.h"

namespace {

std::shared_mutex baseline_lock;
std::atomic<std::uint64_t> baseline_word{3};

void shared_lock_and_atomic_load(benchmark::State& state) {
  for (auto _ : state) {
    baseline_lock.lock_shared();
    benchmark::DoNotOptimize(baseline_word.load());
    baseline_lock.unlock_shared();
  }
}
BENCHMARK(shared_lock_and_atomic_load);

void filtered_out_debug_event(benchmark::State& state) {
  for (auto _ : state) {
    tamrel::emit_diagnostic_event(tamrel::DiagnosticLevel::debug, "database.connection",
                                  "database_operation_completed", "The database operation completed.",
                                  tamrel::json::Value());
  }
}
BENCHMARK(filtered_out_debug_event);

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double nanoseconds(const std::string& name) const {
    const auto found = nanoseconds_.find(name);
    return found == nanoseconds_.end() ? 0.0 : found->second;
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double baseline = reporter.nanoseconds("shared_lock_and_atomic_load");
  const double filtered = reporter.nanoseconds("filtered_out_debug_event");
  if (baseline <= 0.0 || filtered <= 0.0) return 1;
  tamrel::bench::print_ratio_line("diagnostics_filtered_out", filtered, baseline, "shared lock + atomic load", "ns");
  return 0;
}
