#include "ai/gateway/client.h"

#include <algorithm>

#include "ai/endpoint_policy/official_endpoints.h"
#include "ai/gateway/response.h"
#include "base/json/writer.h"
#include "base/url/url.h"

namespace tamrel {
namespace {

constexpr std::string_view kOpenRouterApiPrefix = "/api/v1/";

void add_openrouter_headers(HttpRequest& request) {
  request.set_header("X-OpenRouter-Title", "tamrel");
  request.set_header("X-OpenRouter-Metadata", "enabled");
}

void set_json_body(HttpRequest& request, const json::Value& body) {
  request.body = json::write(body);
  if (!request.has_header("Content-Type")) request.set_header("Content-Type", "application/json");
}

// The receive buffer of JSON answers, one per thread and reused: a run of requests then does not
// allocate and release an answer-sized buffer each time, which would hand the memory back to the
// system and take it again on every request. A buffer that grew past 1 MiB is released after use.
class ReceiveBuffer {
 public:
  ReceiveBuffer() : text_(buffer()) { text_.clear(); }
  ~ReceiveBuffer() {
    if (text_.capacity() > kKeptCapacity) {
      std::string().swap(text_);
    } else {
      text_.clear();
    }
  }
  ReceiveBuffer(const ReceiveBuffer&) = delete;
  ReceiveBuffer& operator=(const ReceiveBuffer&) = delete;
  std::string& text() { return text_; }

 private:
  static constexpr std::size_t kKeptCapacity = std::size_t{1} << 20;
  static std::string& buffer() {
    thread_local std::string kept;
    return kept;
  }
  std::string& text_;
};

// One exchange: head, bounded body, decision. None when the scope was cancelled first.
std::optional<std::expected<json::Value, SafeAiError>> json_exchange(const ProviderJsonRequest& request,
                                                                     CancellationScope scope) {
  const bool official = is_official_openrouter_url(request.url);
  const HttpRequest http = build_provider_json_request(request.method, request.url, request.credential,
                                                       request.body ? &*request.body : nullptr, request.timeout_ms,
                                                       "application/json");
  const std::uint64_t caller_limit = request.response_limit;
  HttpTransfer transfer(*request.client, http,
                        {.scope = std::move(scope), .body_limit = [caller_limit](const ResponseHead& head) {
                           return effective_response_limit(head.status, caller_limit);
                         }});
  ReceiveBuffer receive;
  std::string& body = receive.text();
  TransferWait wait = transfer.await_head();
  if (wait == TransferWait::ready && transfer.has_head() && !transfer.too_large() && !transfer.failure()) {
    wait = transfer.read_whole_body(body);
  }
  if (wait == TransferWait::cancelled) return std::nullopt;
  if (transfer.too_large()) return std::unexpected(response_too_large_error());
  if (transfer.failure()) return std::unexpected(map_transport_error(*transfer.failure()));
  return read_provider_json_response(transfer.head(), body, caller_limit, official);
}

}  // namespace

bool is_official_openrouter_url(std::string_view url_text) {
  const auto parsed = url::parse(url_text);
  if (!parsed || parsed->scheme != "https" || !parsed->host || parsed->host->kind != url::HostKind::domain) return false;
  if (parsed->host->domain != ai_endpoints::kOpenRouterApiHost) return false;
  const std::string path = parsed->pathname();
  return path.size() >= kOpenRouterApiPrefix.size() && path.starts_with(kOpenRouterApiPrefix);
}

HttpRequest build_provider_json_request(std::string_view method, std::string_view url_text,
                                        const ProviderCredential& credential, const json::Value* body,
                                        std::int64_t timeout_ms, std::string_view accept) {
  const bool official = is_official_openrouter_url(url_text);
  HttpRequest request;
  request.method = std::string(method);
  request.url = std::string(url_text);
  request.timeout = std::chrono::milliseconds(timeout_ms < 2 ? 1 : timeout_ms);
  request.set_header("Accept", accept);
  if (!is_valid_header_value(accept)) request.construction_failed = true;
  if (official) add_openrouter_headers(request);
  apply_provider_auth_headers(request, credential);
  if (body != nullptr) set_json_body(request, *body);
  return request;
}

HttpRequest build_provider_stream_request(std::string_view url_text, const ProviderCredential& credential,
                                          const json::Value& body) {
  const bool official = is_official_openrouter_url(url_text);
  HttpRequest request;
  request.method = "POST";
  request.url = std::string(url_text);
  request.set_header("Accept", "text/event-stream");
  request.set_header("Cache-Control", "no-cache");
  request.set_header("Expect", "");
  set_json_body(request, body);
  if (official) add_openrouter_headers(request);
  apply_provider_auth_headers(request, credential);
  return request;
}

std::expected<json::Value, SafeAiError> enable_chat_body_streaming(const json::Value& chat_body, bool omit_stream_options) {
  if (!chat_body.is_object()) {
    return std::unexpected(new_ai_error("ai_provider_protocol_error", "The AI chat request was not a JSON object.", false));
  }
  json::Value copy = chat_body;
  copy.as_object().insert_or_assign("stream", true);
  if (!omit_stream_options) copy.as_object().insert_or_assign("stream_options", json::Object{{"include_usage", true}});
  return copy;
}

std::expected<json::Value, SafeAiError> send_provider_json_request(const ProviderJsonRequest& request) {
  // A scope of its own that nobody cancels: this send ends only by its answer or its time-out.
  return *json_exchange(request, CancellationScope());
}

std::optional<std::expected<json::Value, SafeAiError>> send_cancellable_json_request(const ProviderJsonRequest& request,
                                                                                      const CancellationScope& scope) {
  return json_exchange(request, scope);
}

std::string media_type_of(std::string_view content_type) {
  const bool visible = std::all_of(content_type.begin(), content_type.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E;
  });
  if (!visible) return {};
  std::string_view type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  std::string lowered(type);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::optional<std::expected<ProviderAudio, SafeAiError>> send_speech_request(const ProviderSpeechRequest& request,
                                                                              const CancellationScope& scope) {
  const bool official = is_official_openrouter_url(request.url);
  const HttpRequest http = build_provider_json_request(request.method, request.url, request.credential, &request.body,
                                                       request.timeout_ms, "audio/*, application/json");
  const auto is_audio = [](const ResponseHead& head) {
    const std::string* type = head.first("Content-Type");
    return head.status >= 200 && head.status <= 299 && type != nullptr && media_type_of(*type).starts_with("audio/");
  };
  const std::uint64_t audio_limit = request.audio_limit;
  const std::uint64_t json_limit = std::min(audio_limit, kMaxErrorBodyBytes);
  HttpTransfer transfer(*request.client, http,
                        {.scope = scope, .body_limit = [&](const ResponseHead& head) {
                           return is_audio(head) ? audio_limit : json_limit;
                         }});
  std::string body;
  TransferWait wait = transfer.await_head();
  if (wait == TransferWait::ready && transfer.has_head() && !transfer.too_large() && !transfer.failure()) {
    wait = transfer.read_whole_body(body);
  }
  if (wait == TransferWait::cancelled) return std::nullopt;
  if (transfer.too_large()) return std::unexpected(response_too_large_error());
  if (transfer.failure()) return std::unexpected(map_transport_error(*transfer.failure()));
  const ResponseHead& head = transfer.head();
  if (is_audio(head)) {
    if (body.empty()) {
      return std::unexpected(new_ai_error("ai_provider_protocol_error", "The speech provider returned empty audio.", false));
    }
    return ProviderAudio{std::move(body), media_type_of(*head.first("Content-Type")), read_generation_id_header(head)};
  }
  auto answer = read_provider_json_response(head, body, json_limit, official);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::unexpected(new_ai_error("ai_provider_protocol_error", "The speech provider answered without audio.", false));
}

}  // namespace tamrel
