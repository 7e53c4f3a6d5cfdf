// The program's one wiring place for command arms: each domain's registration function is
// called here, in a fixed order, and every row nobody registered gets its interim arm. The
// headless runner uses it now; the desktop program will call the same function. Call it on one
// thread before the first invocation.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"
#include "startup/external_file_recovery.h"

namespace tamrel {

// An arm for every row of native_command_table().
CommandArmRegistry wire_native_command_arms();

// Each domain's step of the start-up recovery sweep, registered in `recovery`. Call once, on the
// wiring thread, before start-up runs.
void wire_startup_recovery_steps(ExternalFileRecovery& recovery);

}  // namespace tamrel
