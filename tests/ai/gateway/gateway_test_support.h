// Shared pieces of the AI gateway tests: the sentinel keys every key-carrying test uses (one
// with a recognisable key prefix, one without, since the log sanitiser blanks "sk-" tokens in
// free text), and a request for the loopback provider server.
#pragma once

#include <string>
#include <string_view>

#include "ai/gateway/client.h"
#include "provider_server.h"

namespace tamrel::testing {

inline constexpr std::string_view kSentinelKey = "sk-tamrel-sentinel-4242";
inline constexpr std::string_view kPlainSentinelKey = "plainkey-tamrel-7731-quartz";

inline ProviderJsonRequest json_request(std::string url, std::uint64_t limit = 1 << 20, std::int64_t timeout_ms = 10'000) {
  ProviderJsonRequest request;
  request.client = ProviderServer::plain_client();
  request.method = "GET";
  request.url = std::move(url);
  request.credential = ProviderCredential{kSentinelKey, ProviderAuthStyle::bearer};
  request.timeout_ms = timeout_ms;
  request.response_limit = limit;
  return request;
}

inline json::Object answer(int status, std::string body, json::Array headers = {}) {
  return json::Object{{"status", status}, {"headers", std::move(headers)}, {"body", std::move(body)}};
}

}  // namespace tamrel::testing
