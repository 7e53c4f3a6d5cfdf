#include "knowledge/semantic_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "knowledge/semantic_inputs.h"

namespace tamrel::knowledge {

void register_semantic_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<PreparationScope>(registry, "preview_semantic_preparation");
  add_decode_only_arm<PreparationScope>(registry, "get_semantic_preparation");
  add_decode_only_arm<PrepareMaterialInput>(registry, "prepare_semantic_material");
  add_decode_only_arm<SemanticSearchInput>(registry, "search_semantic_material");
  add_decode_only_arm<PrepareCollectionSynthesisInput>(registry, "prepare_collection_synthesis");
}

}  // namespace tamrel::knowledge
