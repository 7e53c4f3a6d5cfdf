// The decode-only arms of the study-guide library, reading and overlay commands (document and
// collection guides): each decodes its input record exactly and answers the interim record
// until its operation is built. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_study_guide_library_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
