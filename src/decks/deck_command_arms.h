// The decode-only arms of the deck and deck-library commands whose records deck_inputs.h
// declares: each decodes its input record exactly and answers the interim record until its
// operation is built. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_deck_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
