// The decode-only arms of `begin_study_target_bundle` and `get_study_target_bundle`: each
// decodes its input record exactly (instructions normalised) and answers the interim record
// until its operation is built. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_study_target_bundle_arms(CommandArmRegistry& registry);

}  // namespace tamrel
