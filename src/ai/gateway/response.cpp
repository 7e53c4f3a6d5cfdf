#include "ai/gateway/response.h"

#include <fmt/format.h>

#include <algorithm>

#include "ai/gateway/bounded_text.h"

namespace tamrel {
namespace {

bool visible_ascii_or_tab(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

RaceOutcome race(TransferWait wait) {
  switch (wait) {
    case TransferWait::cancelled:
      return RaceOutcome::cancelled;
    case TransferWait::timed_out:
      return RaceOutcome::timed_out;
    case TransferWait::ready:
      break;
  }
  return RaceOutcome::completed;
}

}  // namespace

std::optional<std::uint64_t> parse_retry_after_header(const ResponseHead& head) {
  const std::string* value = head.first("Retry-After");
  if (value == nullptr || !visible_ascii_or_tab(*value)) return std::nullopt;
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t seconds = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (seconds > (UINT64_MAX - digit) / 10) return std::nullopt;
    seconds = seconds * 10 + digit;
  }
  return seconds;
}

std::optional<std::string> read_generation_id_header(const ResponseHead& head) {
  const std::string* value = head.first("x-generation-id");
  if (value == nullptr || !visible_ascii_or_tab(*value)) return std::nullopt;
  return bounded_visible_str(*value, 200);
}

std::uint64_t effective_response_limit(long status, std::uint64_t caller_limit) {
  if (status >= 200 && status <= 299) return caller_limit;
  return std::min(caller_limit, kMaxErrorBodyBytes);
}

SafeAiError response_too_large_error() {
  return new_ai_error("ai_response_too_large", "The AI provider returned a response larger than tamrel accepts.", false);
}

std::expected<json::Value, SafeAiError> read_provider_json_response(const ResponseHead& head, std::string_view body,
                                                                    std::uint64_t response_limit, bool official_openrouter) {
  const auto retry_after = parse_retry_after_header(head);
  const auto generation_id = read_generation_id_header(head);
  const std::uint64_t limit = effective_response_limit(head.status, response_limit);
  const auto declared = head.content_length();
  if ((declared && *declared > limit) || body.size() > limit) return std::unexpected(response_too_large_error());
  if (head.status >= 300 && head.status <= 399) {
    return std::unexpected(new_ai_error(
        "ai_redirect_rejected",
        "The AI provider attempted to redirect the request. Save the final trusted endpoint explicitly.", false));
  }
  if (head.status < 200 || head.status > 299) {
    return std::unexpected(map_provider_http_error(static_cast<std::uint16_t>(std::clamp<long>(head.status, 0, 65535)),
                                                   retry_after, body, official_openrouter, generation_id, false));
  }
  auto document = parse_provider_json(body);
  if (!document) {
    return std::unexpected(new_ai_error("ai_provider_protocol_error",
                                        "The AI provider returned a response that was not valid JSON.", false));
  }
  if (official_openrouter && find_provider_error_object(*document) != nullptr) {
    return std::unexpected(map_provider_error_body(*document, std::nullopt, retry_after, true, generation_id, false));
  }
  return std::move(*document);
}

RaceOutcome race_send_with_cancel_and_timeout(HttpTransfer& transfer, std::chrono::milliseconds timer) {
  return race(transfer.await_head(std::chrono::steady_clock::now() + timer));
}

RaceOutcome race_chunk_with_cancel_and_timeout(HttpTransfer& transfer, std::chrono::milliseconds timer, std::string& chunk) {
  return race(transfer.next_chunk(chunk, std::chrono::steady_clock::now() + timer));
}

RaceOutcome race_chunk_with_cancel(HttpTransfer& transfer, std::string& chunk) { return race(transfer.next_chunk(chunk)); }

SafeAiError stream_too_large_error() {
  return new_ai_error("ai_response_too_large", "The AI provider returned a streaming response larger than tamrel accepts.",
                      false);
}

std::vector<StreamedToolCall> collect_streamed_tool_calls(const SseStreamState& state) {
  std::vector<StreamedToolCall> calls;
  calls.reserve(state.tool_calls.size());
  for (const auto& [index, call] : state.tool_calls) calls.push_back(call);
  return calls;
}

SafeAiError stream_inactivity_error(std::int64_t timeout_ms) {
  const double seconds = std::max(static_cast<double>(std::max<std::int64_t>(timeout_ms, 1)) / 1000.0, 0.001);
  return new_ai_error("ai_stream_inactive",
                      fmt::format("The AI provider sent no response data for {:.1f} seconds. tamrel canceled this inactive "
                                  "connection; active generation is never stopped by a total wall-clock deadline.",
                                  seconds),
                      true);
}

SafeAiError stream_finish_without_content_error(std::string_view finish_reason) {
  return new_ai_error(finish_reason == "length" ? "ai_document_output_truncated" : "ai_empty_response",
                      "The provider ended the streamed document request with finish_reason=" + std::string(finish_reason) +
                          ", but returned no final content or structured tool arguments.",
                      true);
}

}  // namespace tamrel
