// The endpoint policy over a table of typed URLs: the byte limit, each refusal in its order and
// exact text, the network scopes, the official bases and the stored form.
#include <gtest/gtest.h>

#include "ai/endpoint_policy/endpoint_policy.h"

namespace tamrel {
namespace {

constexpr std::string_view kTooLong = "Enter an AI server URL no longer than 2,048 characters.";
constexpr std::string_view kUnparsable = "Enter a complete http or https AI server URL.";
constexpr std::string_view kScheme = "AI server URLs must use http or https.";
constexpr std::string_view kUserInfo = "Do not put usernames or credentials in an AI server URL.";
constexpr std::string_view kQuery = "AI server URLs cannot include a query string or fragment.";
constexpr std::string_view kHttps = "Remote AI providers must use HTTPS.";
constexpr std::string_view kConfirm = "Confirm that you accept unencrypted HTTP traffic to this local-network server.";
constexpr std::string_view kOfficial = "This built-in cloud provider uses a fixed official API endpoint.";

struct Case {
  ProviderKind kind;
  std::string text;
  bool confirmed;
  std::string_view refusal;  // empty: accepted
};

TEST(AiEndpointPolicy, RefusalsAndAcceptanceByTable) {
  const std::string host_2048 = "https://h.test/" + std::string(2048 - 15, 'a');
  const std::vector<Case> cases = {
      {ProviderKind::llama_cpp, "  " + host_2048 + "  ", false, ""},
      {ProviderKind::llama_cpp, host_2048 + "b", false, kTooLong},
      {ProviderKind::llama_cpp, "https://h.test/" + [] {
                                  std::string s;
                                  for (int i = 0; i < 700; ++i) s += "\xE2\x82\xAC";
                                  return s;
                                }(),
       false, kTooLong},
      {ProviderKind::llama_cpp, "   ", false, kTooLong},
      {ProviderKind::llama_cpp, "http://localhost./", false, ""},
      {ProviderKind::llama_cpp, "http://localhost/", false, ""},
      {ProviderKind::llama_cpp, "http://127.0.0.5/", false, ""},
      {ProviderKind::llama_cpp, "http://[::1]/", false, ""},
      {ProviderKind::llama_cpp, "http://printer.local/", false, kConfirm},
      {ProviderKind::llama_cpp, "http://192.168.1.20/", false, kConfirm},
      {ProviderKind::llama_cpp, "http://172.31.0.1/", false, kConfirm},
      {ProviderKind::llama_cpp, "http://[fd00::1]/", false, kConfirm},
      {ProviderKind::llama_cpp, "http://[fe80::1]/", false, kConfirm},
      {ProviderKind::llama_cpp, "http://169.254.1.1/", true, ""},
      {ProviderKind::llama_cpp, "http://printer.local/", true, ""},
      {ProviderKind::llama_cpp, "http://172.32.0.1/", true, kHttps},
      {ProviderKind::llama_cpp, "http://100.64.0.1/", true, kHttps},
      {ProviderKind::llama_cpp, "http://[::ffff:127.0.0.1]/", true, kHttps},
      {ProviderKind::llama_cpp, "http://example.com/", true, kHttps},
      {ProviderKind::llama_cpp, "https://example.com/", false, ""},
      {ProviderKind::llama_cpp, "https://h/v1?", false, kQuery},
      {ProviderKind::llama_cpp, "https://h/v1#", false, kQuery},
      {ProviderKind::llama_cpp, "https://h/v1?a=1", false, kQuery},
      {ProviderKind::llama_cpp, "ftp://h/", false, kScheme},
      {ProviderKind::llama_cpp, "https://user@h/", false, kUserInfo},
      {ProviderKind::llama_cpp, "https://:pw@h/", false, kUserInfo},
      {ProviderKind::llama_cpp, "https://", false, kUnparsable},
      {ProviderKind::llama_cpp, "h/v1", false, kUnparsable},
      {ProviderKind::llama_cpp, "https://[::1/", false, kUnparsable},
      {ProviderKind::openrouter, "https://openrouter.ai/api/v1", false, ""},
      {ProviderKind::openrouter, "https://openrouter.ai:443/api/v1/", false, ""},
      {ProviderKind::openrouter, "https://OPENROUTER.ai/api/v1/", false, ""},
      {ProviderKind::openrouter, "https://openrouter.ai/api/v2/", false, kOfficial},
      {ProviderKind::openrouter, "https://openrouter.ai:8443/api/v1/", false, kOfficial},
      {ProviderKind::openrouter, "https://example.com/api/v1/", false, kOfficial},
      {ProviderKind::deepseek, "https://api.deepseek.com", false, ""},
      {ProviderKind::deepseek, "https://api.deepseek.com/v1", false, kOfficial},
      {ProviderKind::claude, "https://api.anthropic.com/v1", false, ""},
      {ProviderKind::claude, "http://localhost/v1/", false, kOfficial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto result = validate_ai_base_url(c.kind, c.text, c.confirmed);
    if (c.refusal.empty()) {
      EXPECT_TRUE(result.has_value()) << result.error().message;
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.refusal);
    EXPECT_EQ(result.error().code, c.refusal == kConfirm ? "ai_insecure_http_confirmation_required" : "invalid_ai_base_url");
    // No refusal repeats any part of the URL.
    for (const std::string_view part : {"h.test", "printer", "192.168", "example", "user@", "openrouter.ai", "172."}) {
      if (c.text.find(part) != std::string::npos) {
        EXPECT_EQ(result.error().message.find(part), std::string::npos);
      }
    }
  }
}

TEST(AiEndpointPolicy, TheStoredFormOriginAndScope) {
  const auto local = validate_ai_base_url(ProviderKind::llama_cpp, "http://[::1]:8080/v1", false).value();
  EXPECT_EQ(local, (ValidatedAiBaseUrl{"http://[::1]:8080/v1/", "http://[::1]:8080", NetworkScope::local}));
  EXPECT_EQ(validate_ai_base_url(ProviderKind::ollama, "https://Box.Example:8443", false)->origin, "https://box.example:8443");
  EXPECT_EQ(validate_ai_base_url(ProviderKind::ollama, "https://box.example:443/a", false).value(),
            (ValidatedAiBaseUrl{"https://box.example/a/", "https://box.example", NetworkScope::cloud}));
  EXPECT_EQ(validate_ai_base_url(ProviderKind::openrouter, "https://openrouter.ai/api/v1", false)->base_url,
            "https://openrouter.ai/api/v1/");
  EXPECT_EQ(validate_ai_base_url(ProviderKind::llama_cpp, "http://10.1.2.3:11434", true)->network_scope, NetworkScope::lan);
  EXPECT_EQ(json::encode(NetworkScope::lan), "\"lan\"");
}

}  // namespace
}  // namespace tamrel
