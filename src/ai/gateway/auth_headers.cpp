#include "ai/gateway/auth_headers.h"

namespace tamrel {
namespace {

// A value the header check always refuses; stands in for a key that may not be sent.
constexpr std::string_view kRefusedValue = "\x7F";

}  // namespace

void apply_provider_auth_headers(HttpRequest& request, const ProviderCredential& credential) {
  if (credential.auth_style == ProviderAuthStyle::anthropic_key) {
    request.set_header("anthropic-version", kAnthropicVersion);
    if (!credential.api_key) return;
    if (!is_valid_header_value(*credential.api_key)) {
      request.set_header("x-api-key", kRefusedValue, true);
      request.construction_failed = true;
      return;
    }
    request.set_header("x-api-key", *credential.api_key, true);
    return;
  }
  if (!credential.api_key) return;
  if (!is_valid_header_value(*credential.api_key)) {
    request.set_header("Authorization", kRefusedValue, true);
    request.construction_failed = true;
    return;
  }
  SecretText value("Bearer ");
  value.append(*credential.api_key);
  request.set_header("Authorization", value.reveal(), true);
}

}  // namespace tamrel
