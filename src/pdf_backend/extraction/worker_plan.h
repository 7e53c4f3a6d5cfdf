// How many workers PDF text extraction and OCR recovery may run: plan_worker_count sizes a pool
// from the machine's processors and available memory (a quarter of it, and at least half of it
// up to 512 MiB, held back), the number of document jobs running at once, and an override from
// the environment that can only lower the count. Never fails and never plans 0 workers for 1 or
// more items. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/system_resources.h"

namespace tamrel::pdf {

struct WorkerPlan {
  std::uint64_t logical_cpus = 1;
  std::uint64_t available_memory_bytes = 0;
  std::uint64_t working_budget_bytes = 0;
  std::uint64_t per_worker_bytes = 0;
  std::uint64_t workers = 0;
  friend bool operator==(const WorkerPlan&, const WorkerPlan&) = default;
};

inline constexpr std::uint64_t kPdfTextWorkerBytes = 100'663'296;  // 96 MiB
inline constexpr std::uint64_t kOcrWorkerBytes = 402'653'184;      // 384 MiB
inline constexpr std::string_view kPdfTextWorkersVariable = "TAMREL_PDF_TEXT_WORKERS";
inline constexpr std::string_view kOcrWorkersVariable = "TAMREL_OCR_WORKERS";

// The override when it counts: trimmed, an optional "+" and decimal digits fitting 64 bits, not 0.
std::optional<std::uint64_t> parse_worker_override(std::string_view text);

// The plan from explicit inputs (`jobs` is raised to at least 1).
WorkerPlan plan_workers(std::uint64_t items, std::uint64_t per_worker_bytes, std::optional<std::uint64_t> override_count,
                        std::uint64_t jobs, const platform::SystemResources& snapshot);

// The number of document tasks running now; 1 when the registry cannot tell.
std::uint64_t active_document_task_count();

// The plan from the platform's snapshot, the running document tasks and the named variable.
WorkerPlan plan_worker_count(std::uint64_t items, std::uint64_t per_worker_bytes, std::string_view override_variable);

}  // namespace tamrel::pdf
