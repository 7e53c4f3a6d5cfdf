// The loopback provider server itself: byte-exact chunk plans, recorded requests with raw query
// and ordered headers, the in-flight counter with a barrier, and the reset.
#include <gtest/gtest.h>

#include <thread>

#include "base/json/text_reader.h"
#include "provider_server.h"

namespace tamrel {
namespace {

using testing::ProviderServer;

TEST_F(ProviderServer, ChunkPlansAndRecordings) {
  script("POST", "/plan", json::Object{{"status", 201},
                                      {"headers", json::Array{json::Array{"X-Generation-Id", "g-1"}}},
                                      {"chunks", json::Array{json::Object{{"dataBase64", "AAEC"}},
                                                             json::Object{{"data", "xyz"}, {"delayMs", 20}}}}});
  HttpRequest request;
  request.method = "POST";
  request.url = url("/plan?a=1&b=");
  request.headers.emplace_back("X-First", "1");
  request.headers.emplace_back("X-Second", "2");
  request.body = "payload";
  std::vector<std::string> pieces;
  const auto response = plain_client()->send_streaming(request, [&](std::string_view chunk) {
    pieces.emplace_back(chunk);
    return true;
  });
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status, 201);
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  EXPECT_EQ(joined, std::string("\x00\x01\x02xyz", 6));

  const auto seen = requests();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/plan");
  EXPECT_EQ(seen[0].query, "a=1&b=");
  EXPECT_EQ(seen[0].body, "payload");
  std::vector<std::string> names;
  for (const auto& [name, value] : seen[0].headers) names.push_back(name);
  const auto first = std::find(names.begin(), names.end(), "X-First");
  ASSERT_NE(first, names.end());
  EXPECT_EQ(*(first + 1), "X-Second");

  control("POST", "/__mock/reset");
  EXPECT_TRUE(requests().empty());
}

TEST_F(ProviderServer, InflightCountsAndBarriers) {
  script("GET", "/held", json::Object{{"barrier", "gate"}, {"body", "{}"}});
  const auto client = plain_client();
  std::vector<std::thread> senders;
  for (int i = 0; i < 3; ++i) {
    senders.emplace_back([&] { EXPECT_TRUE(client->send(HttpRequest{.method = "GET", .url = url("/held")}).has_value()); });
  }
  for (int waited = 0; waited < 100 && requests().size() < 3; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release("gate");
  for (std::thread& sender : senders) sender.join();
  EXPECT_EQ(inflight().find("/held")->as_u64(), 3U);
}

}  // namespace
}  // namespace tamrel
