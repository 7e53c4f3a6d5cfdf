// The decode-only arms of the practice and scheduling commands whose records
// practice_session_inputs.h and schedule_action_input.h declare: each decodes its input record
// exactly and answers the interim record until its operation is built. Called from the
// program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_practice_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
