// The command arms of study targets and collection guides: `discard_collection_study_guide_overlay`
// (inline: the dispatcher reads the `Database` state, parameter "database", and `input`). Called
// from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_study_target_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
