// The arms of the deck commands: creating, reading, listing, renaming and archiving decks and
// paging through a deck's cards (deleting a deck answers the interim record until the deletion
// service is built). The deck-folder commands are the subjects' arms. Called from the program's
// wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_deck_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
