// The arm of `merge_decks`, so far decode-only: it decodes MergeDecksInput exactly and answers
// the interim record. Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_deck_merge_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
