// Building and sending provider requests. The builders assemble what every provider request
// carries (method, URL, time-out, Accept, OpenRouter's attribution headers on its official API,
// the authentication headers last); they never fail themselves: a header value that may not be
// sent leaves the request marked failed and its send fails locally. The sends read answers under
// a byte limit (error bodies under 32,768 bytes), refuse redirects, accept only one complete JSON
// document, and turn every failure into a SafeAiError. Nothing is retried here.
//
// Sends block the calling thread; any thread; the clients are shared.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ai/gateway/auth_headers.h"
#include "ai/gateway/errors.h"
#include "ai/gateway/http_client.h"
#include "base/json/value.h"
#include "task_cancellation/cancellation_scope.h"

namespace tamrel {

// True for https URLs on OpenRouter's official API host whose path begins with "/api/v1/".
bool is_official_openrouter_url(std::string_view url_text);

// A JSON request: Accept as given, the time-out max(ms, 1) over the whole exchange, a body with
// "Content-Type: application/json" (unless one is set).
HttpRequest build_provider_json_request(std::string_view method, std::string_view url_text,
                                        const ProviderCredential& credential, const json::Value* body,
                                        std::int64_t timeout_ms, std::string_view accept);

// A streamed POST: "Accept: text/event-stream", "Cache-Control: no-cache", an empty Expect (no
// wait for 100-continue) and no per-request time-out.
HttpRequest build_provider_stream_request(std::string_view url_text, const ProviderCredential& credential,
                                          const json::Value& body);

// The chat body with "stream": true and, unless omitted, "stream_options": {"include_usage": true}.
std::expected<json::Value, SafeAiError> enable_chat_body_streaming(const json::Value& chat_body, bool omit_stream_options);

struct ProviderJsonRequest {
  std::shared_ptr<AiHttpClient> client;
  std::string method = "GET";
  std::string url;
  ProviderCredential credential;
  std::optional<json::Value> body;
  std::int64_t timeout_ms = 0;
  std::uint64_t response_limit = 0;
};

std::expected<json::Value, SafeAiError> send_provider_json_request(const ProviderJsonRequest& request);

// As send_provider_json_request, raced against `scope`: none when the scope was cancelled first
// (the exchange is then dropped and its connection closed).
std::optional<std::expected<json::Value, SafeAiError>> send_cancellable_json_request(const ProviderJsonRequest& request,
                                                                                      const CancellationScope& scope);

struct ProviderAudio {
  std::string bytes;
  std::string media_type;  // lower case, without parameters
  std::optional<std::string> generation_id;
};

struct ProviderSpeechRequest {
  std::shared_ptr<AiHttpClient> client;
  std::string method = "POST";
  std::string url;
  ProviderCredential credential;
  json::Value body;
  std::int64_t timeout_ms = 0;
  std::uint64_t audio_limit = 0;
};

// Audio, an error, or none when `scope` was cancelled first.
std::optional<std::expected<ProviderAudio, SafeAiError>> send_speech_request(const ProviderSpeechRequest& request,
                                                                              const CancellationScope& scope);

// The media type of a Content-Type value: visible ASCII only (else empty), the text before the
// first ";", trimmed and lower-cased.
std::string media_type_of(std::string_view content_type);

}  // namespace tamrel
