// The arms of the status commands `get_speech_input_status` and `get_device_voices` (commands
// lane, no arguments). Called once from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_speech_input_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
