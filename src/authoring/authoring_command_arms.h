// The command arms of card authoring: the decode-only arm of `draft_mark_question`. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_authoring_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
