// The input records of the commands that store and remove a profile's credential and that
// finish, wait for and cancel an OpenRouter browser sign-in. Every member is required and the
// array form holds them all. Whether the profile and revision match, whether the key is usable
// and whether a sign-in attempt is still open are the operations' checks.
//
// The credential is held as SecretText from the moment it is decoded, and no decoding failure
// of SetAiProviderCredentialInput quotes a string value: a key sent in place of the whole
// record or in the wrong position of the array form would otherwise come back in the answer.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/json/codec.h"
#include "ipc/records/redacted_decoding.h"
#include "ipc/records/secret_text.h"

namespace tamrel {

// "secure": kept in the operating system's credential store; "session": kept only in memory
// for the running session.
enum class CredentialPersistence { secure, session };
constexpr auto describe_json(json::For<CredentialPersistence>) {
  return json::enumeration<CredentialPersistence>(
      "CredentialPersistence", {{CredentialPersistence::secure, "secure"}, {CredentialPersistence::session, "session"}});
}

// `set_ai_provider_credential`: the key text exactly as sent, not trimmed.
struct SetAiProviderCredentialInput {
  std::string operation_id;
  std::string profile_id;
  std::int64_t revision = 0;
  SecretText credential;
  CredentialPersistence persistence = CredentialPersistence::session;
  friend bool operator==(const SetAiProviderCredentialInput&, const SetAiProviderCredentialInput&) = default;
};
constexpr auto describe_json(json::For<SetAiProviderCredentialInput>) {
  using R = SetAiProviderCredentialInput;
  return json::record<R>("SetAiProviderCredentialInput", json::required("operationId", &R::operation_id),
                         json::required("profileId", &R::profile_id), json::required("revision", &R::revision),
                         json::required("credential", &R::credential),
                         json::required("persistence", &R::persistence));
}

// `clear_ai_provider_credential`.
struct ClearAiProviderCredentialInput {
  std::string operation_id;
  std::string profile_id;
  std::int64_t revision = 0;
  friend bool operator==(const ClearAiProviderCredentialInput&, const ClearAiProviderCredentialInput&) = default;
};
constexpr auto describe_json(json::For<ClearAiProviderCredentialInput>) {
  using R = ClearAiProviderCredentialInput;
  return json::record<R>("ClearAiProviderCredentialInput", json::required("operationId", &R::operation_id),
                         json::required("profileId", &R::profile_id), json::required("revision", &R::revision));
}

// `save_openrouter_sign_in`: stores the key that the sign-in attempt obtained.
struct SaveOpenRouterSignInInput {
  std::string attempt_id;
  std::string operation_id;
  std::string profile_id;
  std::int64_t revision = 0;
  CredentialPersistence persistence = CredentialPersistence::session;
  friend bool operator==(const SaveOpenRouterSignInInput&, const SaveOpenRouterSignInInput&) = default;
};
constexpr auto describe_json(json::For<SaveOpenRouterSignInInput>) {
  using R = SaveOpenRouterSignInInput;
  return json::record<R>("SaveOpenRouterSignInInput", json::required("attemptId", &R::attempt_id),
                         json::required("operationId", &R::operation_id), json::required("profileId", &R::profile_id),
                         json::required("revision", &R::revision), json::required("persistence", &R::persistence));
}

// `wait_for_openrouter_sign_in` and `cancel_openrouter_sign_in`.
struct OpenRouterSignInAttemptInput {
  std::string attempt_id;
  friend bool operator==(const OpenRouterSignInAttemptInput&, const OpenRouterSignInAttemptInput&) = default;
};
constexpr auto describe_json(json::For<OpenRouterSignInAttemptInput>) {
  return json::record<OpenRouterSignInAttemptInput>(
      "OpenRouterSignInAttemptInput", json::required("attemptId", &OpenRouterSignInAttemptInput::attempt_id));
}

}  // namespace tamrel

template <>
struct tamrel::json::Codec<tamrel::SetAiProviderCredentialInput>
    : tamrel::RedactedRecordCodec<tamrel::SetAiProviderCredentialInput> {};
