#include "pdf_backend/extraction/worker_plan.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/utf8.h"
#include "task_cancellation/task_registries.h"

namespace tamrel::pdf {
namespace {

constexpr std::uint64_t kReserveCeiling = 536'870'912;  // 512 MiB

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

}  // namespace

std::optional<std::uint64_t> parse_worker_override(std::string_view text) {
  if (!utf8::is_valid(text)) return std::nullopt;
  text = utf8::trim_white_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

WorkerPlan plan_workers(std::uint64_t items, std::uint64_t per_worker_bytes, std::optional<std::uint64_t> override_count,
                        std::uint64_t jobs, const platform::SystemResources& snapshot) {
  jobs = std::max<std::uint64_t>(jobs, 1);
  WorkerPlan plan;
  plan.logical_cpus = std::max<std::uint64_t>(snapshot.logical_cpus, 1);
  plan.available_memory_bytes = snapshot.available_memory_bytes;
  plan.per_worker_bytes = per_worker_bytes;
  const std::uint64_t processor_limit = std::max<std::uint64_t>(plan.logical_cpus / jobs, 1);

  std::optional<std::uint64_t> memory_limit;
  const std::uint64_t available = snapshot.available_memory_bytes;
  if (available != 0) {
    const std::uint64_t reserve =
        std::max(saturating_multiply(available, 25) / 100, std::min(available / 2, kReserveCeiling));
    const std::uint64_t usable = available > reserve ? available - reserve : 0;
    plan.working_budget_bytes = usable / jobs;
    if (per_worker_bytes != 0 && usable >= jobs) {
      memory_limit = std::max<std::uint64_t>(1, plan.working_budget_bytes / per_worker_bytes);
    }
  }

  std::uint64_t computed = 0;
  if (items == 0) {
    computed = 0;
  } else if (!snapshot.parallel_allowed || snapshot.low_memory || snapshot.thermal_state == 2 ||
             snapshot.thermal_state == 3) {
    computed = 1;
  } else {
    computed = std::min(items, processor_limit);
    if (memory_limit) computed = std::min(computed, *memory_limit);
  }
  plan.workers = (override_count && *override_count < computed) ? *override_count : computed;
  return plan;
}

std::uint64_t active_document_task_count() {
  const auto size = document_task_registry().size();
  if (!size) return 1;
  return std::max<std::uint64_t>(*size, 1);
}

WorkerPlan plan_worker_count(std::uint64_t items, std::uint64_t per_worker_bytes, std::string_view override_variable) {
  const std::string name(override_variable);
  const char* value = std::getenv(name.c_str());
  const std::optional<std::uint64_t> override_count =
      value == nullptr ? std::nullopt : parse_worker_override(value);
  return plan_workers(items, per_worker_bytes, override_count, active_document_task_count(),
                      platform::platform_system_resources());
}

}  // namespace tamrel::pdf
