#include "study_materials/study_target_bundle_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "study_materials/study_target_bundle_inputs.h"

namespace tamrel {

void register_study_target_bundle_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<BeginStudyTargetBundleInput>(registry, "begin_study_target_bundle");
  add_decode_only_arm<GetStudyTargetBundleInput>(registry, "get_study_target_bundle");
}

}  // namespace tamrel
