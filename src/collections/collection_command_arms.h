// The command arms of the document collections and the material ink: so far decode-only arms,
// which decode each command's input record exactly and answer the interim record. Called from
// the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_collection_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
