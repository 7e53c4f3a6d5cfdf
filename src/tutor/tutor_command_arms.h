// The command arms of the tutor: the decode-only arms of `send_tutor_turn`,
// `draft_tutor_answer_cards` and `speak_tutor_reply`. Called from the program's wiring, on the
// wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_tutor_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
