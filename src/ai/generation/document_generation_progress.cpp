#include "ai/generation/document_generation_progress.h"

#include "base/json/value.h"
#include "base/json/writer.h"

namespace tamrel::ai {
namespace {

json::Value unsigned_value(std::uint64_t value) { return json::Value::from_u64(value); }

template <class T>
json::Value optional_value(const std::optional<T>& value) {
  if (!value) return json::Value();
  if constexpr (std::is_same_v<T, std::uint64_t>) {
    return json::Value::from_u64(*value);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return json::Value::from_i64(*value);
  } else {
    return json::Value(*value);
  }
}

}  // namespace

DocumentGenerationProgress new_document_generation_progress(std::int64_t registered_at) {
  DocumentGenerationProgress progress;
  progress.started_at = registered_at;
  progress.phase_started_at = registered_at;
  return progress;
}

std::string encode_document_generation_progress(const std::optional<DocumentGenerationProgress>& progress) {
  if (!progress) return "null";
  const DocumentGenerationProgress& p = *progress;
  json::Object o;
  o.reserve(38);
  o.append_unchecked("startedAt", json::Value::from_i64(p.started_at));
  o.append_unchecked("phase", p.phase);
  o.append_unchecked("phaseStartedAt", json::Value::from_i64(p.phase_started_at));
  o.append_unchecked("currentWindow", optional_value(p.current_window));
  o.append_unchecked("currentWindowEnd", optional_value(p.current_window_end));
  o.append_unchecked("completedWindows", unsigned_value(p.completed_windows));
  o.append_unchecked("totalWindows", unsigned_value(p.total_windows));
  o.append_unchecked("currentPageStart", optional_value(p.current_page_start));
  o.append_unchecked("currentPageEnd", optional_value(p.current_page_end));
  o.append_unchecked("currentPartition", optional_value(p.current_partition));
  o.append_unchecked("providerKind", optional_value(p.provider_kind));
  o.append_unchecked("modelId", optional_value(p.model_id));
  o.append_unchecked("requestedReasoningEffort", optional_value(p.requested_reasoning_effort));
  o.append_unchecked("reasoningEffort", p.reasoning_effort);
  o.append_unchecked("currentRequestStartedAt", optional_value(p.current_request_started_at));
  o.append_unchecked("currentRequestStage", optional_value(p.current_request_stage));
  o.append_unchecked("currentRequestBytes", optional_value(p.current_request_bytes));
  o.append_unchecked("currentRequestTextBytes", optional_value(p.current_request_text_bytes));
  o.append_unchecked("currentRequestImageCount", optional_value(p.current_request_image_count));
  o.append_unchecked("currentRequestEvidenceBytes", optional_value(p.current_request_evidence_bytes));
  o.append_unchecked("currentRequestMaxOutputTokens", optional_value(p.current_request_max_output_tokens));
  o.append_unchecked("providerRequestCount", unsigned_value(p.provider_request_count));
  o.append_unchecked("retryCount", unsigned_value(p.retry_count));
  o.append_unchecked("transientRetryCount", unsigned_value(p.transient_retry_count));
  o.append_unchecked("compatibilityRetryCount", unsigned_value(p.compatibility_retry_count));
  o.append_unchecked("contractRepairRetryCount", unsigned_value(p.contract_repair_retry_count));
  o.append_unchecked("outputCompactionRetryCount", unsigned_value(p.output_compaction_retry_count));
  o.append_unchecked("promptTokens", unsigned_value(p.prompt_tokens));
  o.append_unchecked("completionTokens", unsigned_value(p.completion_tokens));
  o.append_unchecked("reasoningTokens", unsigned_value(p.reasoning_tokens));
  o.append_unchecked("totalTokens", unsigned_value(p.total_tokens));
  o.append_unchecked("cachedPromptTokens", unsigned_value(p.cached_prompt_tokens));
  o.append_unchecked("cacheWriteTokens", unsigned_value(p.cache_write_tokens));
  o.append_unchecked("usageReportedRequests", unsigned_value(p.usage_reported_requests));
  o.append_unchecked("usageUnreportedRequests", unsigned_value(p.usage_unreported_requests));
  o.append_unchecked("providerActivity", p.provider_activity);
  o.append_unchecked("lastProviderActivityAt", optional_value(p.last_provider_activity_at));
  o.append_unchecked("lastModelActivityAt", optional_value(p.last_model_activity_at));
  return json::write(json::Value(std::move(o)));
}

}  // namespace tamrel::ai
