// The command arms of the editor drafts: the decode-only arms of `open_editor_draft` and
// `save_editor_draft`. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_editor_draft_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
