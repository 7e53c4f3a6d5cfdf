#include "deck_merge/deck_merge_command_arms.h"

#include "deck_merge/merge_decks_input.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_deck_merge_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<MergeDecksInput>(registry, "merge_decks");
}

}  // namespace tamrel
