// Input records of the semantic-index and knowledge-view commands: the preparation scope
// (whose `scope` is converted to a checked StudyScope while it is decoded, a refusal failing
// the decoding with its message alone), preparing and searching material, and preparing a
// collection synthesis. Every record refuses unknown keys. Plain values; any thread.
#pragma once

#include <string>

#include "base/json/codec.h"
#include "knowledge/study_scope.h"

namespace tamrel::knowledge {

// `preview_semantic_preparation`, `get_semantic_preparation`, and the `selection` of the next two
// records.
struct PreparationScope {
  StudyScope scope;
  bool include_conversations = false;
  friend bool operator==(const PreparationScope&, const PreparationScope&) = default;
};
constexpr auto describe_json(json::For<PreparationScope>) {
  return json::record<PreparationScope>(
      "PreparationScope",
      json::required<StudyScopeField>("scope", &PreparationScope::scope),
      json::defaulted("includeConversations", &PreparationScope::include_conversations));
}

// `prepare_semantic_material`.
struct PrepareMaterialInput {
  std::string operation_id;
  PreparationScope selection;
  std::string consent_key;
  friend bool operator==(const PrepareMaterialInput&, const PrepareMaterialInput&) = default;
};
constexpr auto describe_json(json::For<PrepareMaterialInput>) {
  return json::record<PrepareMaterialInput>("PrepareMaterialInput",
                                            json::required("operationId", &PrepareMaterialInput::operation_id),
                                            json::required("selection", &PrepareMaterialInput::selection),
                                            json::required("consentKey", &PrepareMaterialInput::consent_key));
}

// `search_semantic_material`.
struct SemanticSearchInput {
  std::string operation_id;
  PreparationScope selection;
  std::string query;
  friend bool operator==(const SemanticSearchInput&, const SemanticSearchInput&) = default;
};
constexpr auto describe_json(json::For<SemanticSearchInput>) {
  return json::record<SemanticSearchInput>("SemanticSearchInput",
                                           json::required("operationId", &SemanticSearchInput::operation_id),
                                           json::required("selection", &SemanticSearchInput::selection),
                                           json::required("query", &SemanticSearchInput::query));
}

// `prepare_collection_synthesis`.
struct PrepareCollectionSynthesisInput {
  std::string operation_id;
  std::string collection_id;
  friend bool operator==(const PrepareCollectionSynthesisInput&, const PrepareCollectionSynthesisInput&) = default;
};
constexpr auto describe_json(json::For<PrepareCollectionSynthesisInput>) {
  return json::record<PrepareCollectionSynthesisInput>(
      "PrepareCollectionSynthesisInput", json::required("operationId", &PrepareCollectionSynthesisInput::operation_id),
      json::required("collectionId", &PrepareCollectionSynthesisInput::collection_id));
}

}  // namespace tamrel::knowledge
