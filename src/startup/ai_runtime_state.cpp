#include "startup/ai_runtime_state.h"

namespace tamrel {

std::expected<AiClients, std::string> build_ai_clients(
    const std::function<std::expected<std::shared_ptr<AiHttpClient>, std::string>()>& build_client) {
  auto http = build_client();
  if (!http) return std::unexpected("Could not initialize the AI HTTP client: " + http.error());
  auto streaming = build_client();
  if (!streaming) return std::unexpected("Could not initialize the AI streaming client: " + streaming.error());
  return AiClients{std::move(*http), std::move(*streaming)};
}

std::expected<AiRuntimeState, std::string> build_ai_runtime_state(
    std::shared_ptr<platform::SecureCredentialStore> credential_store) {
  auto session_credentials =
      std::make_shared<PoisonableMutex<SessionCredentialMap>>(SessionCredentialMap(0, ProcessKeyedHash()));
  auto clients = build_ai_clients();
  if (!clients) return std::unexpected(std::move(clients.error()));
  return AiRuntimeState{
      .credential_store = std::move(credential_store),
      .session_credentials = std::move(session_credentials),
      .http_client = std::move(clients->http),
      .streaming_client = std::move(clients->streaming),
  };
}

}  // namespace tamrel
