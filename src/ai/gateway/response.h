// Reading provider answers: the Retry-After and generation-id headers, the bounded JSON reading
// of a response that has arrived, and the transport support of streamed replies (the races of
// a send and of each chunk against cancellation and a timer, the bounded cutting of a stream
// into lines, the streamed tool calls and the two failures a stream can end with).
// Pure functions over their arguments; a transfer or state is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/gateway/errors.h"
#include "ai/gateway/http_client.h"
#include "ai/gateway/streaming/sse_state.h"
#include "base/json/value.h"

namespace tamrel {

// Error bodies are read at most this far whatever the caller's limit.
inline constexpr std::uint64_t kMaxErrorBodyBytes = 32'768;

// The first Retry-After header as whole seconds: visible ASCII or tab only, an optional "+",
// digits only, at most 2^64 - 1. None otherwise (dates, fractions, signs, spaces).
std::optional<std::uint64_t> parse_retry_after_header(const ResponseHead& head);

// The first x-generation-id header: every byte 0x20-0x7E or tab, then trimmed, free of control
// characters and cut to 200 characters.
std::optional<std::string> read_generation_id_header(const ResponseHead& head);

// The caller's limit for a 2xx status, else the smaller of it and the error-body cap.
std::uint64_t effective_response_limit(long status, std::uint64_t caller_limit);

SafeAiError response_too_large_error();

// Decides a response that has arrived: its size against the effective limit, then 3xx, other
// non-2xx, 2xx JSON, and the error object of an official OpenRouter answer.
std::expected<json::Value, SafeAiError> read_provider_json_response(const ResponseHead& head, std::string_view body,
                                                                    std::uint64_t response_limit, bool official_openrouter);

// Races of one streamed request. `completed` means the raced operation finished first: for a
// send, the transfer holds its head or its failure; for a chunk, `chunk` holds the next piece
// or is empty at the end of the body or on a failure (see the transfer).
enum class RaceOutcome { cancelled, timed_out, completed };
RaceOutcome race_send_with_cancel_and_timeout(HttpTransfer& transfer, std::chrono::milliseconds timer);
RaceOutcome race_chunk_with_cancel_and_timeout(HttpTransfer& transfer, std::chrono::milliseconds timer, std::string& chunk);
RaceOutcome race_chunk_with_cancel(HttpTransfer& transfer, std::string& chunk);

SafeAiError stream_too_large_error();

// Counts `chunk` against the stream's bound (before copying it), then cuts the buffered bytes
// into lines at each line feed (a carriage return just before it is dropped) and hands them to
// `parse_line(state, line)` in order. Answers the first outcome the parser gives (its result
// type is an optional), or none (more bytes needed) — also as soon as the parser set `done`,
// without parsing the lines after it.
template <class Parser>
auto feed_stream_bytes_bounded(SseStreamState& state, std::string_view chunk, Parser&& parse_line)
    -> std::expected<decltype(parse_line(state, std::string_view())), SafeAiError> {
  using Outcome = decltype(parse_line(state, std::string_view()));
  const std::uint64_t size = chunk.size();
  state.received_bytes = state.received_bytes > UINT64_MAX - size ? UINT64_MAX : state.received_bytes + size;
  if (state.received_bytes > state.max_stream_bytes) return std::unexpected(stream_too_large_error());
  SseLineBuffer& buffer = state.line_buffer;
  if (buffer.offset == buffer.bytes.size()) {
    buffer.bytes.clear();
    buffer.offset = 0;
  }
  buffer.bytes.append(chunk);
  Outcome outcome{};
  while (buffer.offset < buffer.bytes.size()) {
    const char* start = buffer.bytes.data() + buffer.offset;
    const auto* feed = static_cast<const char*>(std::memchr(start, '\n', buffer.bytes.size() - buffer.offset));
    if (feed == nullptr) break;
    std::size_t length = static_cast<std::size_t>(feed - start);
    buffer.offset += length + 1;
    if (length > 0 && start[length - 1] == '\r') --length;
    outcome = parse_line(state, std::string_view(start, length));
    if (outcome || state.done) break;
  }
  // The unread rest moves to the front once per chunk.
  if (buffer.offset > 0 && !outcome) {
    buffer.bytes.erase(0, buffer.offset);
    buffer.offset = 0;
  }
  return outcome;
}

std::vector<StreamedToolCall> collect_streamed_tool_calls(const SseStreamState& state);

SafeAiError stream_inactivity_error(std::int64_t timeout_ms);
SafeAiError stream_finish_without_content_error(std::string_view finish_reason);

}  // namespace tamrel
