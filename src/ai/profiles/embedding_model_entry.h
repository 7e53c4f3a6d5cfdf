// EmbeddingModelEntry: one embedding model a provider offers. The result of
// `list_embedding_models` is a JSON array of them, in the order the operation gives them, each
// written as `{"id":…,"name":…}`. Plain values; any thread.
#pragma once

#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct EmbeddingModelEntry {
  std::string id;
  std::string name;
  friend bool operator==(const EmbeddingModelEntry&, const EmbeddingModelEntry&) = default;
};
constexpr auto describe_json(json::For<EmbeddingModelEntry>) {
  return json::record<EmbeddingModelEntry>("EmbeddingModelEntry", json::required("id", &EmbeddingModelEntry::id),
                                           json::required("name", &EmbeddingModelEntry::name));
}

// The compact JSON array of the entries.
inline std::string encode_embedding_models(const std::vector<EmbeddingModelEntry>& models) {
  return json::encode(models);
}

}  // namespace tamrel
