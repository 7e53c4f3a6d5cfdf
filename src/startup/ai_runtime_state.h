// Start-up's part of the AI runtime: building the two AI clients and the published
// AiRuntimeState (declared by the AI gateway) at stage `ai_runtime`.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "ai/gateway/runtime_state.h"

namespace tamrel {

struct AiClients {
  std::shared_ptr<AiHttpClient> http;
  std::shared_ptr<AiHttpClient> streaming;
};

// "Could not initialize the AI HTTP client: " or "Could not initialize the AI streaming client: "
// followed by curl's text when a client cannot be built.
std::expected<AiClients, std::string> build_ai_clients(
    const std::function<std::expected<std::shared_ptr<AiHttpClient>, std::string>()>& build_client = &AiHttpClient::build);

std::expected<AiRuntimeState, std::string> build_ai_runtime_state(
    std::shared_ptr<platform::SecureCredentialStore> credential_store);

}  // namespace tamrel
