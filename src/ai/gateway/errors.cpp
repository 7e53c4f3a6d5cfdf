#include "ai/gateway/errors.h"

#include <curl/curl.h>

#include "ai/gateway/bounded_text.h"
#include "logging/diagnostic_event.h"

namespace tamrel {
namespace {

constexpr std::size_t kMaxRoutingAttempts = 8;

const json::Value* at_path(const json::Value* value, std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    if (value == nullptr) return nullptr;
    value = value->find(key);
  }
  return value;
}

const json::Value* first_choice(const json::Value& document) {
  const json::Value* choices = document.find("choices");
  if (choices == nullptr || !choices->is_array() || choices->as_array().empty()) return nullptr;
  return &choices->as_array().front();
}

std::optional<std::uint64_t> read_unsigned(const json::Value* value) {
  if (value == nullptr || value->kind() != json::Value::Kind::Unsigned) return std::nullopt;
  return value->as_u64();
}

// An unsigned 16-bit decimal: an optional "+", then digits only.
std::optional<std::uint16_t> parse_u16_text(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

json::Value text_or_null(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

struct ErrorContext {
  std::string code_text = "unknown";
  std::optional<std::uint16_t> status;
  std::optional<std::string> error_type, provider_code, upstream_provider, model, finish_reason, native_finish_reason,
      routing_strategy, routing_summary;
  std::optional<std::uint64_t> routing_attempt;
  json::Array routing_attempts;
};

ErrorContext gather_context(const json::Value& document, std::optional<std::uint16_t> http_status) {
  ErrorContext context;
  const json::Value* error = find_provider_error_object(document);
  const json::Value* code = error != nullptr ? error->find("code") : nullptr;
  if (code != nullptr && code->is_string()) {
    if (auto text = read_bounded_text(code, 120)) context.code_text = std::move(*text);
  } else if (code != nullptr && code->kind() == json::Value::Kind::Signed) {
    context.code_text = std::to_string(code->as_i64());
  } else if (code != nullptr && code->kind() == json::Value::Kind::Unsigned &&
             code->as_u64() <= static_cast<std::uint64_t>(INT64_MAX)) {
    context.code_text = std::to_string(code->as_u64());
  }
  if (code != nullptr && code->kind() == json::Value::Kind::Unsigned && code->as_u64() <= 65535) {
    context.status = static_cast<std::uint16_t>(code->as_u64());
  } else if (code != nullptr && code->is_string() && parse_u16_text(code->as_string())) {
    context.status = parse_u16_text(code->as_string());
  } else if (http_status && *http_status >= 400) {
    context.status = http_status;
  }
  context.error_type = read_bounded_text(at_path(error, {"metadata", "error_type"}), 120);
  if (!context.error_type) context.error_type = read_bounded_text(at_path(error, {"error_type"}), 120);
  context.provider_code = read_bounded_text(at_path(error, {"metadata", "provider_code"}), 300);
  context.upstream_provider = read_bounded_text(document.find("provider"), 300);
  if (!context.upstream_provider) {
    const json::Value* available = at_path(&document, {"openrouter_metadata", "endpoints", "available"});
    if (available != nullptr && available->is_array()) {
      for (const json::Value& endpoint : available->as_array()) {
        const json::Value* selected = endpoint.find("selected");
        if (selected != nullptr && selected->is_bool() && selected->as_bool()) {
          context.upstream_provider = read_bounded_text(endpoint.find("provider"), 300);
          break;
        }
      }
    }
  }
  context.model = read_bounded_text(document.find("model"), 300);
  if (!context.model) context.model = read_bounded_text(at_path(&document, {"openrouter_metadata", "requested"}), 300);
  const json::Value* choice = first_choice(document);
  context.finish_reason = read_bounded_text(at_path(choice, {"finish_reason"}), 120);
  context.native_finish_reason = read_bounded_text(at_path(choice, {"native_finish_reason"}), 120);
  context.routing_strategy = read_bounded_text(at_path(&document, {"openrouter_metadata", "strategy"}), 120);
  context.routing_attempt = read_unsigned(at_path(&document, {"openrouter_metadata", "attempt"}));
  context.routing_summary = read_bounded_text(at_path(&document, {"openrouter_metadata", "summary"}), 300);
  const json::Value* attempts = at_path(&document, {"openrouter_metadata", "attempts"});
  if (attempts != nullptr && attempts->is_array()) {
    for (const json::Value& attempt : attempts->as_array()) {
      if (context.routing_attempts.size() == kMaxRoutingAttempts) break;
      const auto status = read_unsigned(attempt.find("status"));
      context.routing_attempts.push_back(json::Object{
          {"provider", text_or_null(read_bounded_text(attempt.find("provider"), 300))},
          {"model", text_or_null(read_bounded_text(attempt.find("model"), 300))},
          {"status", status ? json::Value::from_u64(*status) : json::Value()},
      });
    }
  }
  return context;
}

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool is_one_of(std::string_view kind, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (kind == name) return true;
  }
  return false;
}

}  // namespace

std::string encode_safe_ai_error(const SafeAiError& error) { return json::encode(error); }

SafeAiError new_ai_error(std::string_view code, std::string_view message, bool retryable,
                         std::optional<std::uint64_t> retry_after_seconds) {
  return SafeAiError{std::string(code), std::string(message), retryable, retry_after_seconds};
}

SafeAiError map_transport_error(const HttpTransportError& failure) {
  if (failure.curl_code == CURLE_OPERATION_TIMEDOUT) {
    return new_ai_error("ai_request_timeout", "The AI provider did not respond before the configured timeout.", true);
  }
  if (failure.kind == HttpTransportError::Kind::Transport && !failure.connected) {
    return new_ai_error("ai_connection_failed", "tamrel could not connect to the AI provider endpoint.", true);
  }
  return new_ai_error("ai_network_error", "The AI provider request failed before a valid response was received.", true);
}

const json::Value* find_provider_error_object(const json::Value& document) {
  if (const json::Value* error = document.find("error"); error != nullptr && !error->is_null()) return error;
  const json::Value* choice = first_choice(document);
  if (const json::Value* error = at_path(choice, {"error"}); error != nullptr && !error->is_null()) return error;
  return nullptr;
}

std::optional<std::string> read_bounded_text(const json::Value* value, std::size_t max_chars) {
  return bounded_visible_text(value, max_chars);
}

std::optional<json::Value> parse_provider_json(std::string_view body) {
  auto parsed = json::parse(body);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

SafeAiError map_provider_http_error(std::uint16_t status, std::optional<std::uint64_t> retry_after_seconds,
                                    std::string_view body, bool official_openrouter,
                                    const std::optional<std::string>& generation_id, bool streaming) {
  if (official_openrouter) {
    if (const auto document = parse_provider_json(body); document && find_provider_error_object(*document) != nullptr) {
      return map_provider_error_body(*document, status, retry_after_seconds, true, generation_id, streaming);
    }
  }
  switch (status) {
    case 400:
    case 422:
      return new_ai_error("ai_http_bad_request",
                          "The AI provider rejected this request as unsupported or invalid. Verify the selected model and "
                          "provider/server version, then retry.",
                          false, retry_after_seconds);
    case 401:
      return new_ai_error("ai_http_unauthorized", "The AI provider rejected this credential.", false);
    case 403:
      return new_ai_error("ai_http_forbidden", "The AI provider does not permit this request.", false);
    case 404:
      return new_ai_error("ai_http_not_found", "The configured AI endpoint or model was not found.", false);
    case 408:
      return new_ai_error("ai_request_timeout", "The AI provider timed out while handling the request.", true);
    case 429:
      return new_ai_error("ai_http_rate_limited", "The AI provider rate limit was reached.", true, retry_after_seconds);
    default:
      break;
  }
  if (status >= 500 && status <= 599) {
    return new_ai_error("ai_server_unavailable", "The AI provider is temporarily unavailable.", true, retry_after_seconds);
  }
  return new_ai_error("ai_http_error", "The AI provider rejected the request.", false, retry_after_seconds);
}

SafeAiError map_provider_error_body(const json::Value& document, std::optional<std::uint16_t> http_status,
                                    std::optional<std::uint64_t> retry_after_seconds, bool openrouter,
                                    const std::optional<std::string>& generation_id, bool streaming) {
  const ErrorContext context = gather_context(document, http_status);
  const std::string kind = lower_ascii(context.error_type.value_or(context.code_text));
  const std::string http = context.status ? " (HTTP " + std::to_string(*context.status) + ")" : std::string();
  const std::string through = context.upstream_provider ? " through " + *context.upstream_provider : std::string();
  const std::string partial = streaming ? " Partial output was discarded." : "";
  const std::string& error_type = context.error_type ? *context.error_type : context.code_text;

  std::string code;
  std::string message;
  bool retryable = true;
  if (is_one_of(kind, {"401", "unauthorized", "authentication"})) {
    code = "ai_authentication_failed";
    message = "The AI provider rejected the saved credential" + http + ".";
    retryable = false;
  } else if (is_one_of(kind, {"402", "insufficient_credits"})) {
    code = "ai_insufficient_credits";
    message = "The AI provider account does not have enough credits for this request" + http + ".";
    retryable = false;
  } else if (is_one_of(kind, {"429", "rate_limit_exceeded"})) {
    code = "ai_rate_limited";
    message = "The AI provider rate-limited the request" + http + ".";
  } else if (is_one_of(kind, {"400", "422", "unprocessable", "invalid_prompt", "invalid_request"})) {
    code = "ai_http_bad_request";
    message = "The AI provider rejected this request as unsupported or invalid" + http +
              ". Verify the selected model and provider capabilities, then retry.";
    retryable = false;
  } else if (is_one_of(kind, {"408", "504", "timeout"})) {
    code = "ai_provider_timeout";
    message = openrouter ? "OpenRouter reported a provider timeout" + http + through + "." + partial
                         : "The AI provider timed out" + http + "." + partial;
  } else if (is_one_of(kind, {"529", "provider_overloaded"})) {
    code = "ai_provider_overloaded";
    message = openrouter ? "OpenRouter reported provider_overloaded" + http + through +
                               ": the upstream model endpoint is temporarily overloaded." + partial
                         : "The AI provider is temporarily overloaded" + http + "." + partial;
  } else if (is_one_of(kind, {"502", "provider_unavailable"})) {
    code = "ai_provider_unavailable";
    message = openrouter ? "OpenRouter reported provider_unavailable" + http + through +
                               ": the upstream model endpoint became unavailable or returned an invalid or empty response." +
                               partial
                         : "The upstream model endpoint became unavailable or returned an invalid response" + http + "." +
                               partial;
  } else if (is_one_of(kind, {"500", "server", "server_error"})) {
    code = "ai_server_unavailable";
    message = "The AI provider reported an internal server error" + http + "." + partial;
  } else if (kind == "503") {
    code = "ai_server_unavailable";
    message = "The AI provider reported HTTP 503: routing capacity or a compatible upstream endpoint was unavailable." +
              partial;
  } else if (kind == "no_available_providers") {
    code = "ai_no_compatible_endpoint";
    message = "No compatible model endpoint was available for the requested parameters and privacy policy" + http + ".";
  } else if (kind == "context_length_exceeded") {
    code = "ai_context_length_exceeded";
    message = "The provider rejected the request because it exceeded the model context window" + http + ".";
    retryable = false;
  } else if (is_one_of(kind, {"refusal", "content_policy_violation"})) {
    code = "ai_content_policy_rejected";
    message = "The provider stopped this request because of its content policy" + http + ".";
    retryable = false;
  } else if (is_one_of(kind, {"max_tokens_exceeded", "token_limit_exceeded", "string_too_long"})) {
    code = "ai_output_limit_reached";
    message = "The provider reached a model/output token limit before the structured result completed" + http + "." + partial;
    retryable = false;
  } else {
    code = streaming ? "ai_stream_interrupted" : "ai_provider_error";
    message = openrouter ? "OpenRouter reported provider error type " + error_type + http + through + "." + partial
                         : "The AI provider reported an error" + http + "." + partial;
  }

  json::Object fields{
      {"transport", streaming ? "sse" : "json"},
      {"providerStatus", context.status ? json::Value(*context.status) : json::Value()},
      {"errorType", text_or_null(context.error_type)},
      {"providerCode", text_or_null(context.provider_code)},
      {"upstreamProvider", text_or_null(context.upstream_provider)},
      {"model", text_or_null(context.model)},
      {"finishReason", text_or_null(context.finish_reason)},
      {"nativeFinishReason", text_or_null(context.native_finish_reason)},
      {"routingStrategy", text_or_null(context.routing_strategy)},
      {"routingAttempt", context.routing_attempt ? json::Value::from_u64(*context.routing_attempt) : json::Value()},
      {"routingSummary", text_or_null(context.routing_summary)},
      {"routingAttempts", json::Value(context.routing_attempts)},
      {"generationId", text_or_null(generation_id)},
  };
  emit_diagnostic_event(DiagnosticLevel::warn, openrouter ? "ai.gateway.openrouter" : "ai.gateway.streaming",
                        streaming ? "provider_stream_error" : "provider_response_error", message, json::Value(std::move(fields)));
  return new_ai_error(code, message, retryable, retry_after_seconds);
}

}  // namespace tamrel
