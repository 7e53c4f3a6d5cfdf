// DocumentGenerationProgress: the live progress record of one document generation task (phase,
// window and pages, provider and model, the current provider request, request and retry counts,
// token sums, provider activity) and its JSON form, the answer of the progress command. The
// registry that keeps and updates one record per running task belongs to the document generation
// jobs; this declares the record and its encoder. Counters saturate instead of wrapping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tamrel::ai {

struct DocumentGenerationProgress {
  std::int64_t started_at = 0;
  std::string phase = "preparing";
  std::int64_t phase_started_at = 0;
  std::optional<std::uint64_t> current_window;
  std::optional<std::uint64_t> current_window_end;
  std::uint64_t completed_windows = 0;
  std::uint64_t total_windows = 0;
  std::optional<std::int64_t> current_page_start;
  std::optional<std::int64_t> current_page_end;
  std::optional<std::uint64_t> current_partition;
  std::optional<std::string> provider_kind;
  std::optional<std::string> model_id;
  std::optional<std::string> requested_reasoning_effort;
  std::string reasoning_effort = "none";
  std::optional<std::int64_t> current_request_started_at;
  std::optional<std::string> current_request_stage;
  std::optional<std::uint64_t> current_request_bytes;
  std::optional<std::uint64_t> current_request_text_bytes;
  std::optional<std::uint64_t> current_request_image_count;
  std::optional<std::uint64_t> current_request_evidence_bytes;
  std::optional<std::uint64_t> current_request_max_output_tokens;
  std::uint64_t provider_request_count = 0;
  std::uint64_t retry_count = 0;
  std::uint64_t transient_retry_count = 0;
  std::uint64_t compatibility_retry_count = 0;
  std::uint64_t contract_repair_retry_count = 0;
  std::uint64_t output_compaction_retry_count = 0;
  std::uint64_t prompt_tokens = 0;
  std::uint64_t completion_tokens = 0;
  std::uint64_t reasoning_tokens = 0;
  std::uint64_t total_tokens = 0;
  std::uint64_t cached_prompt_tokens = 0;
  std::uint64_t cache_write_tokens = 0;
  std::uint64_t usage_reported_requests = 0;
  std::uint64_t usage_unreported_requests = 0;
  std::string provider_activity = "preparing";
  std::optional<std::int64_t> last_provider_activity_at;
  std::optional<std::int64_t> last_model_activity_at;
};

// A newly registered task's record: both start times `registered_at`, everything else initial.
DocumentGenerationProgress new_document_generation_progress(std::int64_t registered_at);

// The compact JSON text of the 38-member record, or "null" when no task is registered.
std::string encode_document_generation_progress(const std::optional<DocumentGenerationProgress>& progress);

}  // namespace tamrel::ai
