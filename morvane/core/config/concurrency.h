// The thread budget of the extraction library: how many worker threads its data-parallel pool
// gets. An explicit `max_threads` wins; else a control-group CPU quota caps the host's CPU count;
// else the budget is the CPU count capped at 8, with a one-time warning when that cap bites.
//
// resolve_thread_budget() may be called from any thread at any time; it queries the CPU count on
// every call and the quota once per process. Tests build their own ThreadBudgetResolver with an
// injected host so that the once-only quota and warning start fresh.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "morvane/core/config/extraction_config.h"

namespace morvane {

// Where the budget's inputs come from.
struct ThreadBudgetHost {
  // Logical processors reported by the operating system; 0 when unknown.
  std::function<std::uint64_t()> cpu_count;
  // The process's CPU quota in whole CPUs, or nothing when there is no quota.
  std::function<std::optional<std::uint64_t>()> cpu_quota;
};

// The running system: the online processor count, and the quota of the process's cgroup v2
// (its "cpu.max": quota divided by period, rounded up; "max" or an unreadable file is no quota).
ThreadBudgetHost system_thread_budget_host();

// The CPU count of a cgroup v2 "cpu.max" text ("150000 100000" gives 2), or nothing for "max",
// a zero period or a text of another form.
std::optional<std::uint64_t> parse_cgroup_cpu_max(std::string_view text);

class ThreadBudgetResolver {
 public:
  static constexpr std::uint64_t kDefaultThreadCap = 8;

  explicit ThreadBudgetResolver(ThreadBudgetHost host) : host_(std::move(host)) {}

  // At least 1. Thread-safe.
  std::uint64_t resolve(const std::optional<ConcurrencyConfig>& concurrency);

 private:
  std::optional<std::uint64_t> quota();

  ThreadBudgetHost host_;
  std::once_flag quota_once_;
  std::optional<std::uint64_t> quota_;
  std::atomic<bool> cap_warning_emitted_{false};
};

// The process's resolver over the running system.
std::uint64_t resolve_thread_budget(const std::optional<ConcurrencyConfig>& concurrency);

}  // namespace morvane
