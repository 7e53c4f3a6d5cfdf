// The command arms of the study-target commands that start AI work: the decode-only arms of
// `write_source_notes` and `compose_study_target_bundle`. Called from the program's wiring, on
// the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_study_target_generation_arms(CommandArmRegistry& registry);

}  // namespace tamrel
