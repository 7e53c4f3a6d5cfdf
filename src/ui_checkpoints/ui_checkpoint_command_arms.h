// The arms of `save_ui_checkpoint` and `get_ui_checkpoint` (commands lane, `AppPaths` from the
// managed state; `clear_ui_checkpoint` is registered with the library session's commands).
// Called once from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_ui_checkpoint_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
