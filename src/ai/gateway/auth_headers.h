// Provider authentication headers, added as the last step of building every provider request.
// Claude takes its key in "x-api-key" after a fixed "anthropic-version"; every other provider
// takes "Authorization: Bearer <key>". Key headers are marked sensitive. A key that is not a
// legal header value (a byte below 0x20 other than tab, or 0x7F) is never placed in the request:
// the request is marked failed instead, so its send fails locally before anything is sent.
// Pure; any thread.
#pragma once

#include <optional>
#include <string_view>

#include "ai/gateway/http_client.h"

namespace tamrel {

enum class ProviderAuthStyle { anthropic_key, bearer };

// What the caller hands over for authentication. The key is borrowed: it is copied only into the
// outgoing header's wiping buffer.
struct ProviderCredential {
  std::optional<std::string_view> api_key;
  ProviderAuthStyle auth_style = ProviderAuthStyle::bearer;
};

inline constexpr std::string_view kAnthropicVersion = "2023-06-01";

void apply_provider_auth_headers(HttpRequest& request, const ProviderCredential& credential);

}  // namespace tamrel
