// Provider requests as the loopback server receives them: the header set of each kind, the
// OpenRouter attribution headers only on the official API (reached over the TLS test route),
// keys that may not be sent, per-request time-outs, and the streaming body.
#include <gtest/gtest.h>

#include "ai/endpoint_policy/official_endpoints.h"
#include "base/json/text_reader.h"
#include "base/json/writer.h"
#include "gateway_test_support.h"

namespace tamrel {
namespace {

using testing::kPlainSentinelKey;
using testing::kSentinelKey;

class ProviderRequest : public testing::ProviderServer {};

std::vector<std::string> header_names(const testing::RecordedRequest& request) {
  std::vector<std::string> names;
  for (const auto& [name, value] : request.headers) names.push_back(name);
  return names;
}

TEST_F(ProviderRequest, HeaderSetsOfEachKind) {
  script("GET", "/v1/models", testing::answer(200, "{}"));
  script("POST", "/v1/messages", testing::answer(200, "{}"));
  const auto client = plain_client();
  auto request = testing::json_request(url("/v1/models"));
  request.client = client;
  ASSERT_TRUE(send_provider_json_request(request).has_value());

  request.method = "POST";
  request.url = url("/v1/messages");
  request.body = json::Value(json::Object{{"model", "m"}});
  request.credential = ProviderCredential{kPlainSentinelKey, ProviderAuthStyle::anthropic_key};
  ASSERT_TRUE(send_provider_json_request(request).has_value());
  request.credential = ProviderCredential{std::nullopt, ProviderAuthStyle::anthropic_key};
  ASSERT_TRUE(send_provider_json_request(request).has_value());
  request.credential = ProviderCredential{std::nullopt, ProviderAuthStyle::bearer};
  ASSERT_TRUE(send_provider_json_request(request).has_value());
  request.body.reset();
  ASSERT_TRUE(send_provider_json_request(request).has_value());

  const auto seen = requests();
  ASSERT_EQ(seen.size(), 5U);
  // A POST without a body has no Content-Type either.
  EXPECT_EQ(seen[4].header("Content-Type"), nullptr);
  EXPECT_EQ(seen[4].body, "");
  // Bearer GET without a body: no Content-Type.
  EXPECT_EQ(*seen[0].header("User-Agent"), "tamrel/0.1.1");
  EXPECT_EQ(*seen[0].header("Accept"), "application/json");
  EXPECT_EQ(*seen[0].header("Authorization"), "Bearer " + std::string(kSentinelKey));
  EXPECT_EQ(seen[0].header("Content-Type"), nullptr);
  EXPECT_EQ(seen[0].header("X-OpenRouter-Title"), nullptr);
  // Claude with a key: the version, then the key last; the body with its type.
  const auto names = header_names(seen[1]);
  ASSERT_GE(names.size(), 2U);
  const auto version = std::find(names.begin(), names.end(), "anthropic-version");
  const auto key = std::find(names.begin(), names.end(), "x-api-key");
  ASSERT_NE(version, names.end());
  ASSERT_NE(key, names.end());
  EXPECT_LT(version, key);
  EXPECT_EQ(*seen[1].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(*seen[1].header("x-api-key"), kPlainSentinelKey);
  EXPECT_EQ(*seen[1].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[1].body, R"({"model":"m"})");
  EXPECT_EQ(seen[1].header("Authorization"), nullptr);
  // Claude without a key: only the version; another kind without a key: no auth header at all.
  EXPECT_EQ(*seen[2].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(seen[2].header("x-api-key"), nullptr);
  EXPECT_EQ(seen[3].header("anthropic-version"), nullptr);
  EXPECT_EQ(seen[3].header("Authorization"), nullptr);
}

TEST_F(ProviderRequest, OpenRouterHeadersOnlyOnTheOfficialApiOverTheTlsRoute) {
  script("GET", "/api/v1/models", testing::answer(200, R"({"data":[]})"));
  script("GET", "/api/v1", testing::answer(200, R"({"data":[]})"));
  const std::string official = "https://" + std::string(ai_endpoints::kOpenRouterApiHost);
  auto request = testing::json_request(official + "/api/v1/models");
  request.client = tls_client();
  const auto listed = send_provider_json_request(request);
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  request.url = official + "/api/v1";
  ASSERT_TRUE(send_provider_json_request(request).has_value());
  // The same path on the plain loopback address is not the official API.
  request.client = plain_client();
  request.url = url("/api/v1/models");
  ASSERT_TRUE(send_provider_json_request(request).has_value());

  const auto seen = requests();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(*seen[0].header("X-OpenRouter-Title"), "tamrel");
  EXPECT_EQ(*seen[0].header("X-OpenRouter-Metadata"), "enabled");
  EXPECT_EQ(*seen[0].header("Host"), ai_endpoints::kOpenRouterApiHost);
  for (const std::size_t i : {1U, 2U}) {
    EXPECT_EQ(seen[i].header("X-OpenRouter-Title"), nullptr);
    EXPECT_EQ(seen[i].header("X-OpenRouter-Metadata"), nullptr);
  }
  EXPECT_TRUE(is_official_openrouter_url(official + "/api/v1/chat/completions"));
  EXPECT_TRUE(is_official_openrouter_url(official + ":8443/api/v1/x?q"));
  EXPECT_FALSE(is_official_openrouter_url("http://" + std::string(ai_endpoints::kOpenRouterApiHost) + "/api/v1/x"));
  EXPECT_FALSE(is_official_openrouter_url(official + "/api/v1"));
  EXPECT_FALSE(is_official_openrouter_url("https://other.example/api/v1/x"));
}

TEST_F(ProviderRequest, KeysThatMayNotBeSentFailBeforeTheNetwork) {
  script("GET", "/k", testing::answer(200, "{}"));
  const std::string base(kSentinelKey);
  for (const std::string& bad : {base + "\n", base + std::string(1, '\0') + "x", base + "\x01", base + "\x7F"}) {
    for (const auto style : {ProviderAuthStyle::bearer, ProviderAuthStyle::anthropic_key}) {
      auto request = testing::json_request(url("/k"));
      request.credential = ProviderCredential{std::string_view(bad), style};
      const auto result = send_provider_json_request(request);
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().code, "ai_network_error");
      EXPECT_EQ(result.error().message.find("sentinel"), std::string::npos);
      const HttpRequest built = build_provider_json_request("GET", url("/k"), request.credential, nullptr, 5, "application/json");
      EXPECT_TRUE(built.construction_failed);
      if (style == ProviderAuthStyle::anthropic_key) {
        for (const RequestHeader& header : built.headers) EXPECT_EQ(header.value.reveal().find("sentinel"), std::string::npos);
      }
    }
  }
  EXPECT_TRUE(requests().empty());

  // A tab and bytes of 0x80 and above are legal in header values.
  const std::string sendable = base + "\t\xC3\xA9\xFF";
  for (const auto style : {ProviderAuthStyle::bearer, ProviderAuthStyle::anthropic_key}) {
    auto request = testing::json_request(url("/k"));
    request.credential = ProviderCredential{std::string_view(sendable), style};
    EXPECT_TRUE(send_provider_json_request(request).has_value());
  }
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(*seen[0].header("Authorization"), "Bearer " + sendable);
  EXPECT_EQ(*seen[1].header("x-api-key"), sendable);

  // The Accept value is checked the same way.
  const HttpRequest accept = build_provider_json_request("GET", url("/k"), {}, nullptr, 5, "application/json\r\nX: y");
  EXPECT_TRUE(accept.construction_failed);
}

TEST_F(ProviderRequest, TimeOutsAndTheStreamingRequest) {
  for (const auto& [given, expected] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {0, 1}, {1, 1}, {-5, 1}, {2, 2}, {90'500, 90'500}}) {
    const HttpRequest request = build_provider_json_request("GET", "http://h/", {}, nullptr, given, "application/json");
    EXPECT_EQ(request.timeout, std::chrono::milliseconds(expected)) << given;
  }
  const json::Value body(json::Object{{"model", "m"}});
  const HttpRequest stream = build_provider_stream_request(
      "https://" + std::string(ai_endpoints::kOpenRouterApiHost) + "/api/v1/chat/completions",
      ProviderCredential{kSentinelKey, ProviderAuthStyle::bearer}, body);
  EXPECT_EQ(stream.method, "POST");
  EXPECT_FALSE(stream.timeout.has_value());
  std::vector<std::string> names;
  for (const RequestHeader& header : stream.headers) names.push_back(header.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Accept", "Cache-Control", "Expect", "Content-Type", "X-OpenRouter-Title",
                                             "X-OpenRouter-Metadata", "Authorization"}));
  EXPECT_TRUE(stream.headers.back().sensitive);

  // The empty Expect keeps libcurl from waiting for 100-continue on a large body.
  script("POST", "/v1/chat/completions", testing::answer(200, "data: [DONE]\n\n"));
  const json::Value large(json::Object{{"model", std::string(2 << 20, 'x')}});
  const HttpRequest sent = build_provider_stream_request(url("/v1/chat/completions"), {}, large);
  const auto response = plain_client()->send(sent);
  ASSERT_TRUE(response.has_value()) << response.error().message;
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].header("Expect"), nullptr);
  EXPECT_EQ(*seen[0].header("Accept"), "text/event-stream");
  EXPECT_EQ(seen[0].body.size(), json::write(large).size());
}

TEST_F(ProviderRequest, LocalTargetsNeverGoThroughAProxy) {
  script("GET", "/v1/models", testing::answer(200, "{}"));
  // A proxy that does not exist: a request that used it would fail to connect.
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  ::setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
  const auto result = send_provider_json_request(testing::json_request(url("/v1/models")));
  const auto by_name = send_provider_json_request(
      testing::json_request("http://localhost:" + std::to_string(port()) + "/v1/models"));
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  EXPECT_TRUE(result.has_value()) << result.error().code;
  EXPECT_TRUE(by_name.has_value()) << by_name.error().code;
  EXPECT_EQ(requests().size(), 2U);
}

TEST_F(ProviderRequest, EnableChatBodyStreaming) {
  const json::Value body = json::parse(R"({"model":"m","stream":false})").value();
  EXPECT_EQ(json::write(enable_chat_body_streaming(body, false).value()),
            R"({"model":"m","stream":true,"stream_options":{"include_usage":true}})");
  EXPECT_EQ(json::write(enable_chat_body_streaming(body, true).value()), R"({"model":"m","stream":true})");
  EXPECT_EQ(json::write(body), R"({"model":"m","stream":false})");
  const json::Value kept = json::parse(R"({"stream_options":{"x":1}})").value();
  EXPECT_EQ(json::write(enable_chat_body_streaming(kept, true).value()), R"({"stream_options":{"x":1},"stream":true})");
  for (const char* text : {"[]", "\"s\"", "1", "true", "null"}) {
    const auto refused = enable_chat_body_streaming(json::parse(text).value(), false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), new_ai_error("ai_provider_protocol_error", "The AI chat request was not a JSON object.", false));
  }
}

}  // namespace
}  // namespace tamrel
