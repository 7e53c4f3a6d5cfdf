// The arms of the subject and deck-library commands: the subject commands, the deck-folder
// commands and the two whole-view reads. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_subject_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
