#include "study_materials/study_target_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "study_materials/collection_overlays.h"

namespace tamrel {

void register_study_target_command_arms(CommandArmRegistry& registry) {
  add_inline_arm(registry, "discard_collection_study_guide_overlay", CommandStatus::implemented,
                 discard_collection_overlay, state<database::Database>("database"),
                 argument<DiscardCollectionStudyGuideOverlayInput>("input"));
}

}  // namespace tamrel
