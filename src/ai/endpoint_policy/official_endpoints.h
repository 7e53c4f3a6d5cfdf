// The official API hosts of the built-in cloud providers, OpenRouter's web host (its sign-in
// page) and the fixed base URLs of DeepSeek, OpenRouter and Claude profiles. These are the only
// places the hosts are written; the endpoint policy pins the providers to them and the request
// builder recognises OpenRouter's official API by them.
#pragma once

#include <string_view>

namespace tamrel::ai_endpoints {

inline constexpr std::string_view kDeepSeekApiHost = "api.deepseek.com";
inline constexpr std::string_view kOpenRouterApiHost = "openrouter.ai";
inline constexpr std::string_view kClaudeApiHost = "api.anthropic.com";
inline constexpr std::string_view kOpenRouterWebHost = "openrouter.ai";

inline constexpr std::string_view kDeepSeekOfficialBase = "https://api.deepseek.com/";
inline constexpr std::string_view kOpenRouterOfficialBase = "https://openrouter.ai/api/v1/";
inline constexpr std::string_view kClaudeOfficialBase = "https://api.anthropic.com/v1/";

}  // namespace tamrel::ai_endpoints
