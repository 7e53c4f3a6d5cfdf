// The input records of the commands that create, change and delete an AI provider profile: a
// learner's connection to one AI service (its name, provider kind, server URL, model, how its
// requests authenticate, whether it is enabled, its time-out, reasoning effort and privacy
// requirement). Decoding checks only the JSON shape; names, URLs, time-out ranges, the
// reasoning effort's value and whether a provider kind is offered are the profile operations'.
// The reasoning effort is plain text here, "low" unless given. In the array form the trailing
// reasoning effort and editor draft may be left off; the defaulted members before the time-out
// must stand. A profile's provider kind is fixed at creation, so the update record has none.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"
#include "editor_drafts/editor_draft_inputs.h"

namespace tamrel {

enum class ProviderKind { llama_cpp, deepseek, openrouter, ollama, openai, gemini, claude };
constexpr auto describe_json(json::For<ProviderKind>) {
  return json::enumeration<ProviderKind>("ProviderKind", {{ProviderKind::llama_cpp, "llama_cpp"},
                                                          {ProviderKind::deepseek, "deepseek"},
                                                          {ProviderKind::openrouter, "openrouter"},
                                                          {ProviderKind::ollama, "ollama"},
                                                          {ProviderKind::openai, "openai"},
                                                          {ProviderKind::gemini, "gemini"},
                                                          {ProviderKind::claude, "claude"}});
}

// "none": requests carry no credential; "bearer": the profile's credential as a bearer token.
enum class AuthMode { none, bearer };
constexpr auto describe_json(json::For<AuthMode>) {
  return json::enumeration<AuthMode>("AuthMode", {{AuthMode::none, "none"}, {AuthMode::bearer, "bearer"}});
}

inline constexpr std::string_view kDefaultReasoningEffort = "low";

// `create_ai_provider_profile`.
struct CreateAiProviderProfileInput {
  std::string operation_id;
  std::string display_name;
  ProviderKind provider_kind = ProviderKind::llama_cpp;
  std::string base_url;
  std::string model_id;
  AuthMode auth_mode = AuthMode::none;
  bool enabled = false;
  bool allow_insecure_http = false;
  bool require_zero_data_retention = false;
  std::int64_t request_timeout_ms = 0;
  std::string reasoning_effort{kDefaultReasoningEffort};
  std::optional<EditorDraftCommitRef> editor_draft;
  friend bool operator==(const CreateAiProviderProfileInput&, const CreateAiProviderProfileInput&) = default;
};
constexpr auto describe_json(json::For<CreateAiProviderProfileInput>) {
  using R = CreateAiProviderProfileInput;
  return json::record<R>(
      "CreateAiProviderProfileInput", json::required("operationId", &R::operation_id),
      json::required("displayName", &R::display_name), json::required("providerKind", &R::provider_kind),
      json::required("baseUrl", &R::base_url), json::defaulted("modelId", &R::model_id),
      json::required("authMode", &R::auth_mode), json::required("enabled", &R::enabled),
      json::required("allowInsecureHttp", &R::allow_insecure_http),
      json::defaulted("requireZeroDataRetention", &R::require_zero_data_retention),
      json::required("requestTimeoutMs", &R::request_timeout_ms),
      json::defaulted("reasoningEffort", &R::reasoning_effort),
      json::optional_with_default("editorDraft", &R::editor_draft));
}

// `update_ai_provider_profile`: the profile and the revision the change is based on, then the
// create record's members without the provider kind.
struct UpdateAiProviderProfileInput {
  std::string operation_id;
  std::string profile_id;
  std::int64_t revision = 0;
  std::string display_name;
  std::string base_url;
  std::string model_id;
  AuthMode auth_mode = AuthMode::none;
  bool enabled = false;
  bool allow_insecure_http = false;
  bool require_zero_data_retention = false;
  std::int64_t request_timeout_ms = 0;
  std::string reasoning_effort{kDefaultReasoningEffort};
  std::optional<EditorDraftCommitRef> editor_draft;
  friend bool operator==(const UpdateAiProviderProfileInput&, const UpdateAiProviderProfileInput&) = default;
};
constexpr auto describe_json(json::For<UpdateAiProviderProfileInput>) {
  using R = UpdateAiProviderProfileInput;
  return json::record<R>(
      "UpdateAiProviderProfileInput", json::required("operationId", &R::operation_id),
      json::required("profileId", &R::profile_id), json::required("revision", &R::revision),
      json::required("displayName", &R::display_name), json::required("baseUrl", &R::base_url),
      json::defaulted("modelId", &R::model_id), json::required("authMode", &R::auth_mode),
      json::required("enabled", &R::enabled), json::required("allowInsecureHttp", &R::allow_insecure_http),
      json::defaulted("requireZeroDataRetention", &R::require_zero_data_retention),
      json::required("requestTimeoutMs", &R::request_timeout_ms),
      json::defaulted("reasoningEffort", &R::reasoning_effort),
      json::optional_with_default("editorDraft", &R::editor_draft));
}

// `delete_ai_provider_profile`.
struct DeleteAiProviderProfileInput {
  std::string operation_id;
  std::string profile_id;
  std::int64_t revision = 0;
  friend bool operator==(const DeleteAiProviderProfileInput&, const DeleteAiProviderProfileInput&) = default;
};
constexpr auto describe_json(json::For<DeleteAiProviderProfileInput>) {
  using R = DeleteAiProviderProfileInput;
  return json::record<R>("DeleteAiProviderProfileInput", json::required("operationId", &R::operation_id),
                         json::required("profileId", &R::profile_id), json::required("revision", &R::revision));
}

}  // namespace tamrel
