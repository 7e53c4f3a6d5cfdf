#include "study_materials/study_target_generation_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "study_materials/study_target_inputs.h"

namespace tamrel {

void register_study_target_generation_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<WriteSourceNotesInput>(registry, "write_source_notes");
  add_decode_only_arm<ComposeStudyTargetBundleInput>(registry, "compose_study_target_bundle");
}

}  // namespace tamrel
