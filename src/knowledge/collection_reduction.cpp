#include "knowledge/collection_reduction.h"

#include "base/json/json.h"

namespace tamrel::knowledge {

CommandError CollectionSynthesisError::invalid_reduction_structure() {
  return CommandError("invalid_semantic_content", "Invalid collection synthesis reduction structure.");
}

Result<CollectionReduction> validate_collection_reduction(const json::Value& reply) {
  auto reduction = json::decode<CollectionReduction>(reply, json::command_input_rules);
  if (!reduction) return std::unexpected(CollectionSynthesisError::invalid_reduction_structure());
  // The synthesis's checks against the collection's topics and admitted units belong after this
  // step.
  return std::move(*reduction);
}

Result<CollectionReduction> validate_collection_reduction_text(std::string_view reply) {
  auto parsed = json::parse(reply);
  if (!parsed) return std::unexpected(CollectionSynthesisError::invalid_reduction_structure());
  return validate_collection_reduction(*parsed);
}

}  // namespace tamrel::knowledge
