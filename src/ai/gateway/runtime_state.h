// AiRuntimeState: the managed state through which every AI request reaches a provider, built
// once at start-up (stage `ai_runtime`) and published. Start-up fills the credential store of the
// platform runtime, the in-memory credential map (keys kept only for this run, behind its own
// lock, hashed with keys drawn for this process so that profile identifiers cannot be chosen to
// collide) and the two AI clients; the AI gateway adds its members (the profile-mutation lock,
// the pending sign-in slot), which start empty. Shared by copies; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ai/gateway/http_client.h"
#include "base/poisonable_mutex.h"
#include "base/secret.h"
#include "platform/credential_store.h"

namespace tamrel {

// SipHash-1-3 of a text under two 64-bit keys drawn once per hasher from OpenSSL's random source.
class ProcessKeyedHash {
 public:
  using is_transparent = void;
  ProcessKeyedHash();
  std::size_t operator()(std::string_view text) const;

 private:
  std::uint64_t key0_ = 0;
  std::uint64_t key1_ = 0;
};

using SessionCredentialMap = std::unordered_map<std::string, SecretBytes, ProcessKeyedHash, std::equal_to<>>;

struct AiRuntimeState {
  static constexpr std::string_view kManagedStateKind = "AiRuntimeState";

  std::shared_ptr<platform::SecureCredentialStore> credential_store;
  std::shared_ptr<PoisonableMutex<SessionCredentialMap>> session_credentials;
  std::shared_ptr<AiHttpClient> http_client;
  std::shared_ptr<AiHttpClient> streaming_client;
};

}  // namespace tamrel
