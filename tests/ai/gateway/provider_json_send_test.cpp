// JSON and speech sends against the loopback server: the byte limits (declared and running),
// the decision order of redirects, error statuses and 2xx JSON, strict JSON, transport failures,
// cancellation during a stalled body, Retry-After, and the audio checks.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "ai/endpoint_policy/official_endpoints.h"
#include "ai/gateway/response.h"
#include "base/base64.h"
#include "base/json/writer.h"
#include "diagnostic_log_capture.h"
#include "gateway_test_support.h"

namespace tamrel {
namespace {

using testing::answer;
using testing::json_request;

class ProviderJsonSend : public testing::ProviderServer {};

std::string code_of(const std::expected<json::Value, SafeAiError>& result) {
  return result ? std::string("ok") : result.error().code;
}

TEST_F(ProviderJsonSend, BodiesAreBoundedByTheEffectiveLimit) {
  const std::string exact = R"({"a":")" + std::string(100 - 8, 'x') + R"("})";
  ASSERT_EQ(exact.size(), 100U);
  script("GET", "/exact", answer(200, exact));
  script("GET", "/over", answer(200, exact + " "));
  // Chunked, no declared length: refused as soon as the running total passes the limit.
  script("GET", "/chunked", json::Object{{"chunked", true},
                                        {"chunks", json::Array{json::Object{{"data", exact}},
                                                               json::Object{{"data", " "}, {"delayMs", 50}},
                                                               json::Object{{"data", std::string(5000, ' ')}}}}});
  script("GET", "/big-error", answer(500, std::string(40'000, 'e')));
  script("GET", "/short-error", answer(500, "oops"));
  EXPECT_EQ(code_of(send_provider_json_request(json_request(url("/exact"), 100))), "ok");
  EXPECT_EQ(code_of(send_provider_json_request(json_request(url("/over"), 100))), "ai_response_too_large");
  EXPECT_EQ(code_of(send_provider_json_request(json_request(url("/chunked"), 100))), "ai_response_too_large");
  EXPECT_EQ(code_of(send_provider_json_request(json_request(url("/big-error"), 1 << 20))), "ai_response_too_large");
  const auto short_error = send_provider_json_request(json_request(url("/short-error"), 1 << 20));
  EXPECT_EQ(code_of(short_error), "ai_server_unavailable");
  EXPECT_EQ(send_provider_json_request(json_request(url("/over"), 100)).error().message,
            "The AI provider returned a response larger than tamrel accepts.");

  // The declared length is refused before any body byte is read: the body never arrives.
  script("GET", "/declared", json::Object{{"contentLength", 101},
                                         {"chunks", json::Array{json::Object{{"data", "{"}, {"delayMs", 3000}}}}});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(code_of(send_provider_json_request(json_request(url("/declared"), 100))), "ai_response_too_large");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
}

TEST_F(ProviderJsonSend, RedirectsErrorsAndStrictJson) {
  script("GET", "/moved", answer(302, R"({"ok":true})", json::Array{json::Array{"Location", "/elsewhere"}}));
  const auto moved = send_provider_json_request(json_request(url("/moved")));
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error(), new_ai_error("ai_redirect_rejected",
                                        "The AI provider attempted to redirect the request. Save the final trusted "
                                        "endpoint explicitly.",
                                        false));
  EXPECT_EQ(requests().size(), 1U);

  struct Case {
    std::string body;
    bool valid;
  };
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  const std::string deep_ok = std::string(127, '[') + std::string(127, ']');
  for (const Case& c : std::vector<Case>{{"", false},
                                         {"\xEF\xBB\xBF{}", false},
                                         {"{}a", false},
                                         {"{\"a\":\"\xFF\"}", false},
                                         {"{} \n", true},
                                         {deep, false},
                                         {deep_ok, true}}) {
    // Raw bytes, so that ill-formed UTF-8 reaches the client as it is.
    script("GET", "/doc", json::Object{{"status", 200}, {"bodyBase64", base64::encode(c.body)}});
    const auto result = send_provider_json_request(json_request(url("/doc")));
    SCOPED_TRACE(c.body.substr(0, 10));
    EXPECT_EQ(result.has_value(), c.valid);
    if (!c.valid) {
      EXPECT_EQ(result.error(), new_ai_error("ai_provider_protocol_error",
                                             "The AI provider returned a response that was not valid JSON.", false));
    }
    control("POST", "/__mock/reset");
  }
}

TEST_F(ProviderJsonSend, TransportFailuresMapByWhereTheyHappened) {
  // A port nobody listens on.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  EXPECT_EQ(code_of(send_provider_json_request(json_request(refused))), "ai_connection_failed");

  script("GET", "/stall", json::Object{{"delayMs", 3000}, {"body", "{}"}});
  const auto stalled = send_provider_json_request(json_request(url("/stall"), 1 << 20, 300));
  EXPECT_EQ(stalled.error(),
            new_ai_error("ai_request_timeout", "The AI provider did not respond before the configured timeout.", true));

  script("GET", "/reset", json::Object{{"contentLength", 100}, {"resetAfterBody", true},
                                      {"chunks", json::Array{json::Object{{"data", R"({"a":)"}}}}});
  const auto reset = send_provider_json_request(json_request(url("/reset")));
  EXPECT_EQ(reset.error(), new_ai_error("ai_network_error",
                                        "The AI provider request failed before a valid response was received.", true));
}

TEST_F(ProviderJsonSend, ACancelDuringAStalledBodyAnswersCanceledAtOnce) {
  script("GET", "/slow", json::Object{{"contentLength", 2},
                                     {"chunks", json::Array{json::Object{{"data", "{"}},
                                                            json::Object{{"data", "}"}, {"delayMs", 5000}}}}});
  const CancellationScope scope;
  std::chrono::steady_clock::time_point cancelled_at;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    cancelled_at = std::chrono::steady_clock::now();
    scope.cancel();
  });
  const auto outcome = send_cancellable_json_request(json_request(url("/slow")), scope);
  const auto answered_at = std::chrono::steady_clock::now();
  canceller.join();
  EXPECT_FALSE(outcome.has_value());
  EXPECT_LT(answered_at - cancelled_at, std::chrono::milliseconds(200));
  // The transfer's connection was closed: the server sees it while it waits to send the rest.
  bool closed = false;
  for (int waited = 0; waited < 50 && !closed; ++waited) {
    closed = control("GET", "/__mock/closed").find("/slow") != std::string::npos;
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(closed);

  // An already cancelled scope sends nothing that is answered.
  const auto again = send_cancellable_json_request(json_request(url("/slow")), scope);
  EXPECT_FALSE(again.has_value());
}

TEST_F(ProviderJsonSend, OfficialOpenRouterErrorObjectsInSuccessfulAnswers) {
  const std::string with_error = R"({"choices":[{"error":{"code":429}}]})";
  const std::string null_error = R"({"error":null,"choices":[]})";
  const auto head = [](long status) {
    ResponseHead h;
    h.status = status;
    return h;
  };
  EXPECT_TRUE(read_provider_json_response(head(200), null_error, 1000, true).has_value());
  const auto mapped = read_provider_json_response(head(200), with_error, 1000, true);
  ASSERT_FALSE(mapped.has_value());
  EXPECT_EQ(mapped.error().code, "ai_rate_limited");
  EXPECT_TRUE(read_provider_json_response(head(200), with_error, 1000, false).has_value());
}

TEST_F(ProviderJsonSend, RetryAfterValues) {
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"120", 120},
      {"+5", 5},
      {" 5", std::nullopt},
      {"5.0", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"5\x01", std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    ResponseHead head;
    head.headers = {{"retry-after", value}, {"Retry-After", "7"}};
    EXPECT_EQ(parse_retry_after_header(head), expected) << value;
  }
  EXPECT_EQ(parse_retry_after_header(ResponseHead{}), std::nullopt);
}

TEST_F(ProviderJsonSend, SpeechAnswers) {
  const auto speech = [&](std::string path, std::uint64_t limit = 1 << 20) {
    ProviderSpeechRequest request;
    request.client = plain_client();
    request.url = url(path);
    request.credential = ProviderCredential{testing::kSentinelKey, ProviderAuthStyle::bearer};
    request.body = json::Value(json::Object{{"input", "hi"}});
    request.timeout_ms = 5000;
    request.audio_limit = limit;
    return send_speech_request(request, CancellationScope()).value();
  };
  script("POST", "/audio", answer(200, "ID3bytes", json::Array{json::Array{"Content-Type", "Audio/MPEG; charset=x"}}));
  script("POST", "/empty", answer(200, "", json::Array{json::Array{"Content-Type", "audio/mpeg"}}));
  script("POST", "/json", answer(200, "{}", json::Array{json::Array{"Content-Type", "application/json"}}));
  script("POST", "/big", answer(200, std::string(50, 'a'), json::Array{json::Array{"Content-Type", "audio/wav"}}));
  const auto audio = speech("/audio");
  ASSERT_TRUE(audio.has_value()) << audio.error().message;
  EXPECT_EQ(audio->media_type, "audio/mpeg");
  EXPECT_EQ(audio->bytes, "ID3bytes");
  EXPECT_EQ(speech("/empty").error().message, "The speech provider returned empty audio.");
  EXPECT_EQ(speech("/json").error().message, "The speech provider answered without audio.");
  EXPECT_EQ(speech("/big", 49).error().code, "ai_response_too_large");
  EXPECT_EQ(*requests()[0].header("Accept"), "audio/*, application/json");
  EXPECT_EQ(media_type_of(" Audio/Wav ;x"), "audio/wav");
  EXPECT_EQ(media_type_of("audio/\x80"), "");
}

// Keys never leave the request: a run of key-carrying requests that fail in every way the
// gateway reports leaves neither sentinel key in any error record or in the diagnostics log.
TEST_F(ProviderJsonSend, NeitherKeyReachesAnErrorRecordOrTheLog) {
  testing::DiagnosticLogCapture capture;
  script("GET", "/unauthorized", testing::answer(401, std::string(R"({"error":{"message":")") +
                                                          std::string(testing::kSentinelKey) + "\"}}"));
  script("GET", "/routed", testing::answer(429, R"({"error":{"code":429,"message":"slow down"}})"));
  script("GET", "/stall", json::Object{{"delayMs", 2000}, {"body", "{}"}});
  std::vector<SafeAiError> records;
  for (const std::string_view key : {testing::kSentinelKey, testing::kPlainSentinelKey}) {
    for (const auto style : {ProviderAuthStyle::bearer, ProviderAuthStyle::anthropic_key}) {
      for (const std::string path : {"/unauthorized", "/routed", "/stall", "/missing"}) {
        auto request = testing::json_request(url(path), 1 << 20, 200);
        request.credential = ProviderCredential{key, style};
        if (auto result = send_provider_json_request(request); !result) records.push_back(result.error());
      }
      const std::string refused = std::string(key) + "\n";
      auto request = testing::json_request(url("/routed"));
      request.credential = ProviderCredential{std::string_view(refused), style};
      records.push_back(send_provider_json_request(request).error());
    }
  }
  // An official OpenRouter error document is mapped and logged (over the TLS route).
  script("GET", "/api/v1/models", testing::answer(429, R"({"error":{"code":429,"message":"echo )" +
                                                            std::string(testing::kPlainSentinelKey) + R"("}})"));
  for (const std::string_view key : {testing::kSentinelKey, testing::kPlainSentinelKey}) {
    auto request = testing::json_request("https://" + std::string(ai_endpoints::kOpenRouterApiHost) + "/api/v1/models");
    request.client = tls_client();
    request.credential = ProviderCredential{key, ProviderAuthStyle::bearer};
    records.push_back(send_provider_json_request(request).error());
    EXPECT_EQ(records.back().code, "ai_rate_limited");
  }
  ASSERT_GE(records.size(), 18U);
  for (const SafeAiError& record : records) {
    const std::string wire = encode_safe_ai_error(record);
    EXPECT_EQ(wire.find(testing::kSentinelKey), std::string::npos) << wire;
    EXPECT_EQ(wire.find(testing::kPlainSentinelKey), std::string::npos) << wire;
  }
  std::stringstream text;
  for (const json::Value& line : capture.lines()) text << json::write(line) << "\n";
  ASSERT_FALSE(text.str().empty());
  EXPECT_EQ(text.str().find(testing::kSentinelKey), std::string::npos);
  EXPECT_EQ(text.str().find(testing::kPlainSentinelKey), std::string::npos);
  EXPECT_EQ(text.str().find("tamrel-sentinel"), std::string::npos);
}

}  // namespace
}  // namespace tamrel
