// The input record of `list_embedding_models` and `test_embedding_profile`: a provider
// profile and, optionally, one of its embedding models. Plain values; any thread.
#pragma once

#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct EmbeddingProfileInput {
  std::string profile_id;
  std::optional<std::string> model_id;
  friend bool operator==(const EmbeddingProfileInput&, const EmbeddingProfileInput&) = default;
};
constexpr auto describe_json(json::For<EmbeddingProfileInput>) {
  return json::record<EmbeddingProfileInput>("EmbeddingProfileInput",
                                             json::required("profileId", &EmbeddingProfileInput::profile_id),
                                             json::optional("modelId", &EmbeddingProfileInput::model_id));
}

}  // namespace tamrel
