// The arm of `prepare_library_backup_async`, so far decode-only: it decodes its input record
// exactly and answers the interim record. Called from the program's wiring, on the wiring
// thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_library_backup_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
