// SafeAiError, the one record in which every failure of the AI layer reaches its caller: a
// stable code, one complete sentence for the learner, whether trying again can help and after
// how many seconds the provider asked to be retried. The mappers here build it from the three
// things that go wrong on the wire (a failed exchange, an HTTP error status, a provider error
// document); their messages are the application's own sentences and never carry the provider's
// error text. A mapped provider error document is logged once, with routing metadata only.
//
// Pure functions apart from that one log event; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/gateway/http_client.h"
#include "base/json/codec.h"

namespace tamrel {

struct SafeAiError {
  std::string code;
  std::string message;
  bool retryable = false;
  std::optional<std::uint64_t> retry_after_seconds;
  friend bool operator==(const SafeAiError&, const SafeAiError&) = default;
};
constexpr auto describe_json(json::For<SafeAiError>) {
  return json::record<SafeAiError>("SafeAiError", json::required("code", &SafeAiError::code),
                                   json::required("message", &SafeAiError::message),
                                   json::required("retryable", &SafeAiError::retryable),
                                   json::optional("retryAfterSeconds", &SafeAiError::retry_after_seconds));
}

// The wire form: {"code","message","retryable","retryAfterSeconds"} with null for no retry-after.
std::string encode_safe_ai_error(const SafeAiError& error);

SafeAiError new_ai_error(std::string_view code, std::string_view message, bool retryable,
                         std::optional<std::uint64_t> retry_after_seconds = std::nullopt);

// A failure before an answer arrived or while its body was read: time-out, then failures while
// connecting, then everything else (a request refused before sending included). Retryable.
SafeAiError map_transport_error(const HttpTransportError& failure);

// An HTTP status outside 200-299 (and not a redirect). The body is read for an error document
// only for OpenRouter's official API.
SafeAiError map_provider_http_error(std::uint16_t status, std::optional<std::uint64_t> retry_after_seconds,
                                    std::string_view body, bool official_openrouter,
                                    const std::optional<std::string>& generation_id, bool streaming);

// A provider error document (an HTTP error body, an OpenRouter answer carrying an error object,
// or a streamed error event). Logs one warn event.
SafeAiError map_provider_error_body(const json::Value& document, std::optional<std::uint16_t> http_status,
                                    std::optional<std::uint64_t> retry_after_seconds, bool openrouter,
                                    const std::optional<std::string>& generation_id, bool streaming);

// The document's non-null "error" member, else a non-null "/choices/0/error", else none.
const json::Value* find_provider_error_object(const json::Value& document);

// A JSON string value, trimmed, free of control characters, cut to `max_chars` characters.
std::optional<std::string> read_bounded_text(const json::Value* value, std::size_t max_chars);

// Strict JSON over a whole provider body: white space only after the document, depth 127.
std::optional<json::Value> parse_provider_json(std::string_view body);

}  // namespace tamrel
