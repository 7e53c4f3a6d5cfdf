// A reply streamed over twelve seconds reaches its reader whole: the clients set a connect
// time-out, never a total one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_http_server.h"
#include "startup/ai_runtime_state.h"

namespace tamrel {
namespace {

TEST(AiClients, AReplyStreamedOverTwelveSecondsIsNotCut) {
  testing::LoopbackHttpServer server([](int connection, const std::string&) {
    testing::LoopbackHttpServer::write_all(connection,
                                           "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                           "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    for (int second = 0; second < 13; ++second) {
      const std::string event = "data: " + std::to_string(second) + "\n\n";
      char size[16];
      std::snprintf(size, sizeof(size), "%zx\r\n", event.size());
      testing::LoopbackHttpServer::write_all(connection, std::string(size) + event + "\r\n");
      if (second < 12) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    testing::LoopbackHttpServer::write_all(connection, "0\r\n\r\n");
  });
  const auto clients = build_ai_clients().value();
  std::string received;
  const auto started = std::chrono::steady_clock::now();
  const auto response = clients.streaming->send_streaming(
      HttpRequest{.method = "POST", .url = server.url("/v1/chat/completions"), .body = "{}"},
      [&](std::string_view chunk) {
        received += chunk;
        return true;
      });
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(12));
  EXPECT_EQ(received.find("data: 12\n\n"), received.size() - 10);
}

}  // namespace
}  // namespace tamrel
