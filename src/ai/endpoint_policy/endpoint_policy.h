// The AI endpoint policy: whether the application may talk to the base URL a learner typed into
// a provider profile, and the one normalised form in which it is stored. Credentials, queries
// and fragments are kept out of saved URLs, plain HTTP is allowed only to this machine and,
// after an explicit confirmation, to the local network, and DeepSeek, OpenRouter and Claude are
// pinned to their official API bases. No refusal repeats the URL.
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "base/url/url.h"
#include "ipc/records/ai_profile_inputs.h"

namespace tamrel {

// Where a base URL's host lies: this machine, the local network, or anywhere else.
enum class NetworkScope { local, lan, cloud };
constexpr auto describe_json(json::For<NetworkScope>) {
  return json::enumeration<NetworkScope>(
      "NetworkScope", {{NetworkScope::local, "local"}, {NetworkScope::lan, "lan"}, {NetworkScope::cloud, "cloud"}});
}

struct ValidatedAiBaseUrl {
  std::string base_url;  // parsed and normalised, path ending in "/"
  std::string origin;    // scheme "://" host [":" port when not the default]
  NetworkScope network_scope = NetworkScope::cloud;
  friend bool operator==(const ValidatedAiBaseUrl&, const ValidatedAiBaseUrl&) = default;
};

// The checks in order; the first failing one decides the refusal ("invalid_ai_base_url", or
// "ai_insecure_http_confirmation_required" for plain HTTP to the local network without
// `insecure_http_confirmed`).
Result<ValidatedAiBaseUrl> validate_ai_base_url(ProviderKind kind, std::string_view text, bool insecure_http_confirmed);

// The origin of a parsed URL, or "The AI server URL must include a host.".
Result<std::string> require_ai_base_url_host(const url::Url& parsed);

NetworkScope classify_ai_host(const url::Host& host);

// The same URL with a path that ends in "/" (an empty path becomes "/").
url::Url normalize_ai_base_url_path(url::Url parsed);

// Same scheme, host text, port (absent read as the default) and path.
bool same_ai_endpoint(const url::Url& a, const url::Url& b);

// The official base of DeepSeek, OpenRouter and Claude profiles; none for the other kinds.
std::optional<std::string_view> official_ai_base_url(ProviderKind kind);

}  // namespace tamrel
