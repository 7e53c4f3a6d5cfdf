// The two AI clients against a loopback server: redirects come back as they are, every request
// names the user agent, header values are checked before anything is sent, and the build's
// failure texts.
#include <gtest/gtest.h>

#include "loopback_http_server.h"
#include "startup/ai_runtime_state.h"

namespace tamrel {
namespace {

using testing::LoopbackHttpServer;

std::shared_ptr<AiHttpClient> client() { return AiHttpClient::build().value(); }

TEST(AiClients, ARedirectIsAnsweredAsItCameWithoutASecondRequest) {
  LoopbackHttpServer server([](int connection, const std::string&) {
    LoopbackHttpServer::write_all(connection,
                                  "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 5\r\n"
                                  "Connection: close\r\n\r\nmoved");
  });
  const auto response = client()->send(HttpRequest{.method = "GET", .url = server.url("/v1/models")});
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status, 302);
  EXPECT_EQ(response->body, "moved");
  EXPECT_NE(std::find(response->headers.begin(), response->headers.end(), HttpHeader{"Location", "/elsewhere"}),
            response->headers.end());
  EXPECT_EQ(server.requests().size(), 1U);
}

TEST(AiClients, EveryRequestCarriesTheUserAgentAndItsHeaders) {
  LoopbackHttpServer server([](int connection, const std::string&) {
    LoopbackHttpServer::write_all(connection,
                                  "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nhello world");
  });
  const auto clients = build_ai_clients().value();
  EXPECT_NE(clients.http, clients.streaming);
  const HttpRequest request{.method = "POST",
                            .url = server.url("/v1/chat/completions"),
                            .headers = {{"Authorization", "Bearer sk-test"}, {"Content-Type", "application/json"}},
                            .body = R"({"model":"m"})"};
  ASSERT_TRUE(clients.http->send(request).has_value());
  std::string streamed;
  const auto streaming = clients.streaming->send_streaming(request, [&](std::string_view chunk) {
    streamed += chunk;
    return true;
  });
  ASSERT_TRUE(streaming.has_value());
  EXPECT_EQ(streaming->status, 200);
  EXPECT_EQ(streamed, "hello world");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2U);
  for (const std::string& seen : requests) {
    EXPECT_NE(seen.find("\r\nUser-Agent: tamrel/0.1.1\r\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\r\nAuthorization: Bearer sk-test\r\n"), std::string::npos);
    EXPECT_EQ(seen.substr(seen.size() - 13), R"({"model":"m"})");
  }
}

TEST(AiClients, TheSettingsAndRefusedRequests) {
  const auto http = client();
  EXPECT_EQ(http->settings().connect_timeout, std::chrono::milliseconds(10'000));
  EXPECT_FALSE(http->settings().follow_redirects);
  EXPECT_EQ(http->settings().user_agent, "tamrel/0.1.1");
  EXPECT_EQ(http->settings().protocols, "http,https");

  LoopbackHttpServer server([](int connection, const std::string&) {
    LoopbackHttpServer::write_all(connection, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  });
  const auto injected = http->send(HttpRequest{.url = server.url(), .headers = {{"X-Key", "secret\r\nX-Other: 1"}}});
  ASSERT_FALSE(injected.has_value());
  EXPECT_EQ(injected.error().kind, HttpTransportError::Kind::InvalidRequest);
  EXPECT_EQ(injected.error().message.find("secret"), std::string::npos);
  EXPECT_FALSE(http->send(HttpRequest{.url = server.url(), .headers = {{"Bad Name", "v"}}}).has_value());
  EXPECT_FALSE(http->send(HttpRequest{.url = "file:///etc/passwd"}).has_value());
  EXPECT_TRUE(server.requests().empty());
}

TEST(AiClients, BuildFailuresNameTheClient) {
  int calls = 0;
  const auto failing_second = [&]() -> std::expected<std::shared_ptr<AiHttpClient>, std::string> {
    if (++calls == 2) return std::unexpected("Out of memory");
    return AiHttpClient::build();
  };
  EXPECT_EQ(build_ai_clients(failing_second).error(), "Could not initialize the AI streaming client: Out of memory");
  EXPECT_EQ(build_ai_clients([]() -> std::expected<std::shared_ptr<AiHttpClient>, std::string> {
              return std::unexpected("Failed initialization");
            }).error(),
            "Could not initialize the AI HTTP client: Failed initialization");

  auto store = std::make_shared<platform::InMemoryCredentialStore>("io.vantor.kelbrand.tamrel.dev");
  const AiRuntimeState state = build_ai_runtime_state(store).value();
  EXPECT_EQ(state.credential_store, store);
  EXPECT_TRUE(state.session_credentials->lock().value()->empty());
  ProcessKeyedHash hash;
  EXPECT_EQ(hash("profile-a"), hash("profile-a"));
  EXPECT_NE(hash("profile-a"), ProcessKeyedHash()("profile-a"));
}

}  // namespace
}  // namespace tamrel
