// The arms of the card commands: the decode-only arms of the commands that read cards by their
// source (topic cards, card marks, marked cards), which decode their input record exactly and
// answer the interim record until their operation is built, and the two draft previews.
// Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_card_source_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
