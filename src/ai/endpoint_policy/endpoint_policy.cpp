#include "ai/endpoint_policy/endpoint_policy.h"

#include "ai/endpoint_policy/official_endpoints.h"
#include "base/utf8.h"

namespace tamrel {
namespace {

constexpr std::string_view kInvalidCode = "invalid_ai_base_url";
constexpr std::size_t kMaxBaseUrlBytes = 2048;

std::unexpected<CommandError> refuse(std::string_view message) {
  return std::unexpected(CommandError(std::string(kInvalidCode), std::string(message)));
}

}  // namespace

std::optional<std::string_view> official_ai_base_url(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::deepseek:
      return ai_endpoints::kDeepSeekOfficialBase;
    case ProviderKind::openrouter:
      return ai_endpoints::kOpenRouterOfficialBase;
    case ProviderKind::claude:
      return ai_endpoints::kClaudeOfficialBase;
    default:
      return std::nullopt;
  }
}

NetworkScope classify_ai_host(const url::Host& host) {
  switch (host.kind) {
    case url::HostKind::domain: {
      std::string_view name = host.domain;
      while (name.ends_with('.')) name.remove_suffix(1);
      std::string lowered;
      for (const char c : name) lowered += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      if (lowered == "localhost") return NetworkScope::local;
      if (lowered.size() >= 6 && lowered.ends_with(".local")) return NetworkScope::lan;
      return NetworkScope::cloud;
    }
    case url::HostKind::ipv4: {
      const std::uint32_t a = host.ipv4;
      if ((a >> 24) == 127) return NetworkScope::local;
      if ((a >> 24) == 10 || (a >> 20) == ((172U << 4) | 1U) || (a >> 16) == ((192U << 8) | 168U) ||
          (a >> 16) == ((169U << 8) | 254U)) {
        return NetworkScope::lan;
      }
      return NetworkScope::cloud;
    }
    case url::HostKind::ipv6: {
      const auto& p = host.ipv6;
      bool loopback = p[7] == 1;
      for (std::size_t i = 0; i < 7; ++i) loopback = loopback && p[i] == 0;
      if (loopback) return NetworkScope::local;
      if ((p[0] & 0xFFC0) == 0xFE80 || (p[0] & 0xFE00) == 0xFC00) return NetworkScope::lan;
      return NetworkScope::cloud;
    }
  }
  return NetworkScope::cloud;
}

url::Url normalize_ai_base_url_path(url::Url parsed) {
  if (parsed.path.empty() || !parsed.path.back().empty()) parsed.path.emplace_back();
  return parsed;
}

bool same_ai_endpoint(const url::Url& a, const url::Url& b) {
  const std::string host_a = a.host ? url::serialize_host(*a.host) : std::string();
  const std::string host_b = b.host ? url::serialize_host(*b.host) : std::string();
  return a.scheme == b.scheme && a.host.has_value() == b.host.has_value() && host_a == host_b &&
         a.port.value_or(a.default_port().value_or(0)) == b.port.value_or(b.default_port().value_or(0)) &&
         a.pathname() == b.pathname();
}

Result<std::string> require_ai_base_url_host(const url::Url& parsed) {
  if (!parsed.host) return refuse("The AI server URL must include a host.");
  // serialize_host already brackets IPv6 addresses.
  std::string origin = parsed.scheme + "://" + url::serialize_host(*parsed.host);
  if (parsed.port) origin += ":" + std::to_string(*parsed.port);
  return origin;
}

Result<ValidatedAiBaseUrl> validate_ai_base_url(ProviderKind kind, std::string_view text, bool insecure_http_confirmed) {
  const std::string_view trimmed = utf8::trim_white_space(text);
  if (trimmed.empty() || trimmed.size() > kMaxBaseUrlBytes) {
    return refuse("Enter an AI server URL no longer than 2,048 characters.");
  }
  auto parsed = url::parse(trimmed);
  if (!parsed) return refuse("Enter a complete http or https AI server URL.");
  if (parsed->scheme_only || (parsed->scheme != "https" && parsed->scheme != "http")) {
    return refuse("AI server URLs must use http or https.");
  }
  if (!parsed->username.empty() || !parsed->password.empty()) {
    return refuse("Do not put usernames or credentials in an AI server URL.");
  }
  if (parsed->query || parsed->fragment) return refuse("AI server URLs cannot include a query string or fragment.");
  if (!parsed->host) return refuse("The AI server URL must include a host.");
  const NetworkScope scope = classify_ai_host(*parsed->host);
  if (parsed->scheme == "http") {
    if (scope == NetworkScope::cloud) return refuse("Remote AI providers must use HTTPS.");
    if (scope == NetworkScope::lan && !insecure_http_confirmed) {
      return fail("ai_insecure_http_confirmation_required",
                  "Confirm that you accept unencrypted HTTP traffic to this local-network server.");
    }
  }
  const url::Url normalized = normalize_ai_base_url_path(std::move(*parsed));
  if (const auto official = official_ai_base_url(kind)) {
    const auto official_url = url::parse(*official);
    if (!official_url || !same_ai_endpoint(normalized, *official_url)) {
      return refuse("This built-in cloud provider uses a fixed official API endpoint.");
    }
  }
  auto origin = require_ai_base_url_host(normalized);
  if (!origin) return std::unexpected(std::move(origin.error()));
  return ValidatedAiBaseUrl{normalized.href(), std::move(*origin), scope};
}

}  // namespace tamrel
