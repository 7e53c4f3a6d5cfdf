// The input record of `list_ai_provider_models` and `test_ai_provider_profile`: a provider
// profile, the profile revision the caller holds and, optionally, a model and a reasoning effort
// (any text; the operations judge it). Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct AiProfileReferenceInput {
  std::string profile_id;
  std::int64_t revision = 0;
  std::optional<std::string> model_id;
  std::optional<std::string> reasoning_effort;
  friend bool operator==(const AiProfileReferenceInput&, const AiProfileReferenceInput&) = default;
};
constexpr auto describe_json(json::For<AiProfileReferenceInput>) {
  return json::record<AiProfileReferenceInput>(
      "AiProfileReferenceInput", json::required("profileId", &AiProfileReferenceInput::profile_id),
      json::required("revision", &AiProfileReferenceInput::revision),
      json::optional("modelId", &AiProfileReferenceInput::model_id),
      json::optional("reasoningEffort", &AiProfileReferenceInput::reasoning_effort));
}

}  // namespace tamrel
