// The input records of the two settings commands that choose how AI profiles are used: the
// embedding options of one profile and model (dimensions to request, and how texts are prepared
// for the model), and the default profile, model and reasoning effort of one AI task. Decoding
// checks only the JSON shape; whether profile and model exist and suit the task, the dimension
// count and the revision are the operations'. A task default must name its profile in the array
// form (null for none), while its model and reasoning effort may be left off the end. Plain
// values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

// How query and document texts are presented to an embedding model: "automatic" chooses the
// convention from the model's identifier.
enum class EmbeddingInputPolicy { automatic, symmetric, qwen_retrieval, search_types };
constexpr auto describe_json(json::For<EmbeddingInputPolicy>) {
  return json::enumeration<EmbeddingInputPolicy>("EmbeddingInputPolicy",
                                                 {{EmbeddingInputPolicy::automatic, "automatic"},
                                                  {EmbeddingInputPolicy::symmetric, "symmetric"},
                                                  {EmbeddingInputPolicy::qwen_retrieval, "qwen_retrieval"},
                                                  {EmbeddingInputPolicy::search_types, "search_types"}});
}

// The AI tasks that keep a default profile and model.
enum class AiTaskKind { flashcard_generation, tutor, embeddings };
constexpr auto describe_json(json::For<AiTaskKind>) {
  return json::enumeration<AiTaskKind>("AiTaskKind", {{AiTaskKind::flashcard_generation, "flashcard_generation"},
                                                      {AiTaskKind::tutor, "tutor"},
                                                      {AiTaskKind::embeddings, "embeddings"}});
}

// `save_embedding_options`: no dimensions asks for the provider's default.
struct SaveEmbeddingOptionsInput {
  std::string profile_id;
  std::string model_id;
  std::int64_t expected_revision = 0;
  std::optional<std::uint64_t> dimensions;
  EmbeddingInputPolicy input_policy = EmbeddingInputPolicy::automatic;
  friend bool operator==(const SaveEmbeddingOptionsInput&, const SaveEmbeddingOptionsInput&) = default;
};
constexpr auto describe_json(json::For<SaveEmbeddingOptionsInput>) {
  using R = SaveEmbeddingOptionsInput;
  return json::record<R>("SaveEmbeddingOptionsInput", json::required("profileId", &R::profile_id),
                         json::required("modelId", &R::model_id),
                         json::required("expectedRevision", &R::expected_revision),
                         json::optional("dimensions", &R::dimensions), json::required("inputPolicy", &R::input_policy));
}

// `set_ai_task_default`: the reasoning effort is plain text here, judged by the operation.
struct SetAiTaskDefaultInput {
  std::string operation_id;
  AiTaskKind task_kind = AiTaskKind::tutor;
  std::optional<std::string> profile_id;
  std::optional<std::string> model_id;
  std::optional<std::string> reasoning_effort;
  friend bool operator==(const SetAiTaskDefaultInput&, const SetAiTaskDefaultInput&) = default;
};
constexpr auto describe_json(json::For<SetAiTaskDefaultInput>) {
  using R = SetAiTaskDefaultInput;
  return json::record<R>("SetAiTaskDefaultInput", json::required("operationId", &R::operation_id),
                         json::required("taskKind", &R::task_kind), json::optional("profileId", &R::profile_id),
                         json::optional_with_default("modelId", &R::model_id),
                         json::optional_with_default("reasoningEffort", &R::reasoning_effort));
}

}  // namespace tamrel
