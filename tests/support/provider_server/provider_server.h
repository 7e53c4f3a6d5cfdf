// ProviderServer: the GoogleTest fixture that starts the loopback provider server
// (provider_server.py, Python standard library) once per test suite and resets it before each
// test. Tests script its answers per method and path, then read back what it received. The
// server binds 127.0.0.1 only, and also serves HTTPS with a certificate made at test time for
// the official provider hosts and 127.0.0.1, signed by a test CA; tls_client() builds an AI
// client whose test route sends the official hosts to it and trusts that CA, so URLs, SNI and
// certificate checks run as in production. The fixture's own control calls use a plain socket,
// never a proxy.
//
// Derive a suite from it: `class ProviderRequest : public testing::ProviderServer {};`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/gateway/http_client.h"
#include "base/json/value.h"

namespace tamrel::testing {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::optional<std::string> query;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received, value bytes as sent
  std::string body;

  // The first header of that name (any case), or none.
  [[nodiscard]] const std::string* header(std::string_view name) const;
};

class ProviderServer : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static std::uint16_t port();
  static std::uint16_t tls_port();
  // "http://127.0.0.1:<port>" + path.
  static std::string url(std::string_view path);

  // Queues answers for `method` and `path` (see provider_server.py for the answer's members).
  static void script(std::string_view method, std::string_view path, json::Array answers);
  static void script(std::string_view method, std::string_view path, json::Object answer);
  static std::vector<RecordedRequest> requests();
  static json::Value inflight();
  static void release(std::string_view barrier);

  // The test route to the HTTPS side, and a client built with it.
  static AiClientTestRoute tls_route();
  static std::shared_ptr<AiHttpClient> tls_client();
  static std::shared_ptr<AiHttpClient> plain_client();

  // One control exchange; answers the body.
  static std::string control(std::string_view method, std::string_view path, std::string_view body = {});
};

}  // namespace tamrel::testing
