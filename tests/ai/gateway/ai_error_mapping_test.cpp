// The AI error record and its mappers: the wire form, transport failures, the status table
// with its kept and dropped Retry-After, provider error documents with their context rules and
// suffixes, the one log event per document, and documents of every wrong shape.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include "ai/gateway/bounded_text.h"
#include "ai/gateway/errors.h"
#include "ai/gateway/response.h"
#include "base/json/text_reader.h"
#include "diagnostic_log_capture.h"

namespace tamrel {
namespace {

json::Value doc(std::string_view text) { return json::parse(text).value(); }

TEST(AiErrorMapping, TheWireForm) {
  EXPECT_EQ(encode_safe_ai_error(new_ai_error("ai_http_rate_limited", "The AI provider rate limit was reached.", true)),
            R"({"code":"ai_http_rate_limited","message":"The AI provider rate limit was reached.","retryable":true,"retryAfterSeconds":null})");
  EXPECT_EQ(encode_safe_ai_error(new_ai_error("c", "m", false, 30)),
            R"({"code":"c","message":"m","retryable":false,"retryAfterSeconds":30})");
}

TEST(AiErrorMapping, TransportFailures) {
  using Kind = HttpTransportError::Kind;
  struct Case {
    HttpTransportError failure;
    std::string code;
  };
  for (const Case& c : std::vector<Case>{
           {{Kind::Transport, CURLE_OPERATION_TIMEDOUT, false, false, ""}, "ai_request_timeout"},
           {{Kind::Transport, CURLE_OPERATION_TIMEDOUT, true, false, ""}, "ai_request_timeout"},
           {{Kind::Transport, CURLE_COULDNT_CONNECT, false, false, ""}, "ai_connection_failed"},
           {{Kind::Transport, CURLE_COULDNT_RESOLVE_HOST, false, false, ""}, "ai_connection_failed"},
           {{Kind::Transport, CURLE_RECV_ERROR, true, false, ""}, "ai_network_error"},
           {{Kind::Transport, CURLE_RECV_ERROR, false, false, ""}, "ai_connection_failed"},
           {{Kind::InvalidRequest, 0, false, false, ""}, "ai_network_error"},
       }) {
    const SafeAiError error = map_transport_error(c.failure);
    EXPECT_EQ(error.code, c.code) << c.failure.curl_code;
    EXPECT_TRUE(error.retryable);
    EXPECT_FALSE(error.retry_after_seconds.has_value());
  }
}

TEST(AiErrorMapping, StatusTableKeepsOrDropsRetryAfter) {
  struct Case {
    std::uint16_t status;
    std::string code;
    bool retryable;
    bool keeps;
  };
  for (const Case& c : std::vector<Case>{{400, "ai_http_bad_request", false, true},
                                         {422, "ai_http_bad_request", false, true},
                                         {401, "ai_http_unauthorized", false, false},
                                         {403, "ai_http_forbidden", false, false},
                                         {404, "ai_http_not_found", false, false},
                                         {408, "ai_request_timeout", true, false},
                                         {429, "ai_http_rate_limited", true, true},
                                         {503, "ai_server_unavailable", true, true},
                                         {599, "ai_server_unavailable", true, true},
                                         {418, "ai_http_error", false, true}}) {
    const SafeAiError error = map_provider_http_error(c.status, 30, R"({"error":{"code":429}})", false, std::nullopt, false);
    EXPECT_EQ(error.code, c.code) << c.status;
    EXPECT_EQ(error.retryable, c.retryable) << c.status;
    EXPECT_EQ(error.retry_after_seconds, c.keeps ? std::optional<std::uint64_t>(30) : std::nullopt) << c.status;
  }
  // Only the official OpenRouter API has its error bodies read; unreadable ones fall through.
  EXPECT_EQ(map_provider_http_error(400, std::nullopt, R"({"error":{"code":"rate_limit_exceeded"}})", true, std::nullopt, false).code,
            "ai_rate_limited");
  EXPECT_EQ(map_provider_http_error(400, std::nullopt, "not json", true, std::nullopt, false).code, "ai_http_bad_request");
  EXPECT_EQ(map_provider_http_error(400, std::nullopt, R"({"error":null})", true, std::nullopt, false).code, "ai_http_bad_request");
}

TEST(AiErrorMapping, ProviderErrorDocuments) {
  struct Case {
    std::string document;
    std::optional<std::uint16_t> status;
    bool openrouter;
    bool streaming;
    std::string code;
    std::string message;
    bool retryable;
  };
  const std::vector<Case> cases = {
      {R"({"error":{"code":429}})", 429, true, false, "ai_rate_limited", "The AI provider rate-limited the request (HTTP 429).", true},
      {R"({"error":{"code":"invalid_request_error","metadata":{"error_type":"Invalid_Request"}}})", 400, true, false,
       "ai_http_bad_request",
       "The AI provider rejected this request as unsupported or invalid (HTTP 400). Verify the selected model and provider "
       "capabilities, then retry.",
       false},
      {R"({"error":{"code":"invalid_request_error","metadata":{"error_type":"Invalid_Request"}}})", std::nullopt, true, false,
       "ai_http_bad_request",
       "The AI provider rejected this request as unsupported or invalid. Verify the selected model and provider capabilities, "
       "then retry.",
       false},
      {R"({"error":{"code":70000}})", std::nullopt, true, false, "ai_provider_error", "OpenRouter reported provider error type 70000.", true},
      {R"({"error":{"code":503}})", std::nullopt, true, false, "ai_server_unavailable",
       "The AI provider reported HTTP 503: routing capacity or a compatible upstream endpoint was unavailable.", true},
      {R"({"error":{"code":"bad\u0001code"}})", std::nullopt, true, false, "ai_provider_error",
       "OpenRouter reported provider error type unknown.", true},
      {R"({"error":{"error_type":"timeout"}})", std::nullopt, false, false, "ai_provider_timeout", "The AI provider timed out.", true},
      {R"({"error":{"error_type":"timeout"},"provider":"Upstream Co"})", std::nullopt, true, false, "ai_provider_timeout",
       "OpenRouter reported a provider timeout through Upstream Co.", true},
      {R"({"error":{"code":"mystery"}})", std::nullopt, false, true, "ai_stream_interrupted",
       "The AI provider reported an error. Partial output was discarded.", true},
      {R"({"error":{"code":"provider_overloaded"}})", 529, true, true, "ai_provider_overloaded",
       "OpenRouter reported provider_overloaded (HTTP 529): the upstream model endpoint is temporarily overloaded. Partial "
       "output was discarded.",
       true},
      {R"({"error":{"code":"+402"}})", std::nullopt, false, false, "ai_provider_error", "The AI provider reported an error (HTTP 402).",
       true},
      {R"({"error":"a string"})", 500, false, false, "ai_provider_error", "The AI provider reported an error (HTTP 500).", true},
      {R"({"error":{"code":[1],"metadata":"x","error_type":5},"provider":7,"openrouter_metadata":[]})", std::nullopt, true,
       false, "ai_provider_error", "OpenRouter reported provider error type unknown.", true},
      {R"({"error":{"code":"context_length_exceeded"}})", 400, false, false, "ai_context_length_exceeded",
       "The provider rejected the request because it exceeded the model context window (HTTP 400).", false},
      {R"({"choices":[{"error":{"code":"no_available_providers"}}]})", std::nullopt, true, false, "ai_no_compatible_endpoint",
       "No compatible model endpoint was available for the requested parameters and privacy policy.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const SafeAiError error = map_provider_error_body(doc(c.document), c.status, 12, c.openrouter, std::nullopt, c.streaming);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.retryable, c.retryable);
    EXPECT_EQ(error.retry_after_seconds, 12U);
  }
}

TEST(AiErrorMapping, OneWarnEventWithRoutingMetadataOnly) {
  testing::DiagnosticLogCapture capture;
  std::string attempts = "[";
  for (int i = 0; i < 10; ++i) attempts += std::string(i ? "," : "") + R"({"provider":"P)" + std::to_string(i) + R"(","status":502})";
  attempts += "]";
  const json::Value document = doc(R"({"error":{"code":"secret provider text","message":"PROVIDER-OWN-MESSAGE"},)"
                                   R"("model":"m1","openrouter_metadata":{"strategy":"fallback","attempt":3,"attempts":)" +
                                   attempts + R"(,"endpoints":{"available":[{"provider":"A"},{"provider":"B","selected":true}]}}})");
  const SafeAiError error = map_provider_error_body(document, 502, std::nullopt, true, std::string("gen-1"), false);
  EXPECT_EQ(error.message.find("PROVIDER-OWN-MESSAGE"), std::string::npos);
  EXPECT_EQ(error.message, "OpenRouter reported provider error type secret provider text (HTTP 502) through B.");
  const auto events = capture.events("provider_response_error");
  ASSERT_EQ(events.size(), 1U);
  const json::Value& event = events[0];
  EXPECT_EQ(event.find("target")->as_string(), "tamrel.ai.gateway.openrouter");
  EXPECT_EQ(event.find("level")->as_string(), "warn");
  const json::Value* fields = event.find("fields");
  ASSERT_NE(fields, nullptr);
  std::vector<std::string> names;
  for (const auto& [name, value] : fields->as_object()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"transport", "providerStatus", "errorType", "providerCode", "upstreamProvider",
                                             "model", "finishReason", "nativeFinishReason", "routingStrategy",
                                             "routingAttempt", "routingSummary", "routingAttempts", "generationId"}));
  EXPECT_EQ(fields->find("routingAttempts")->as_array().size(), 8U);
  EXPECT_EQ(fields->find("upstreamProvider")->as_string(), "B");
  EXPECT_EQ(fields->find("generationId")->as_string(), "gen-1");
  EXPECT_EQ(fields->find("routingAttempt")->as_u64(), 3U);

  map_provider_error_body(doc(R"({"error":{"error_type":"timeout"}})"), std::nullopt, std::nullopt, false, std::nullopt, true);
  const auto stream_events = capture.events("provider_stream_error");
  ASSERT_EQ(stream_events.size(), 1U);
  EXPECT_EQ(stream_events[0].find("target")->as_string(), "tamrel.ai.gateway.streaming");
  EXPECT_EQ(stream_events[0].find("fields")->find("transport")->as_string(), "sse");
}

TEST(AiErrorMapping, BoundedTextAndGenerationIds) {
  EXPECT_EQ(bounded_visible_str("  model-a \u3000", 300), "model-a");
  EXPECT_EQ(bounded_visible_str("   ", 300), std::nullopt);
  EXPECT_EQ(bounded_visible_str("a\tb", 300), std::nullopt);
  EXPECT_EQ(bounded_visible_str("a\xC2\x85" "b", 300), std::nullopt);
  EXPECT_EQ(bounded_visible_str("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  const json::Value number(5);
  EXPECT_EQ(bounded_visible_text(&number, 10), std::nullopt);

  const auto generation = [](std::string value) {
    ResponseHead head;
    head.headers = {{"X-Generation-Id", std::move(value)}};
    return read_generation_id_header(head);
  };
  EXPECT_EQ(generation("gen-\x80"), std::nullopt);
  EXPECT_EQ(generation(std::string(250, 'g')), std::string(200, 'g'));
  EXPECT_EQ(generation("    "), std::nullopt);
  EXPECT_EQ(generation(" \tgen-1\t "), "gen-1");
  EXPECT_EQ(generation("a\tb"), std::nullopt);
}

}  // namespace
}  // namespace tamrel
