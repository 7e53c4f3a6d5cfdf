#include "decks/deck_command_arms.h"

#include "decks/deck_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_deck_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<CreateDeckInput>(registry, "create_deck");
  add_decode_only_arm<SetDeckArchivedInput>(registry, "set_deck_archived");
  add_decode_only_arm<UpdateDeckInput>(registry, "update_deck");
  add_decode_only_arm<DeckCardSummaryQuery>(registry, "list_deck_card_summaries");
  add_decode_only_arm<CreateDeckFolderInput>(registry, "create_deck_folder");
  add_decode_only_arm<UpdateDeckFolderInput>(registry, "update_deck_folder");
  add_decode_only_arm<DeleteDeckFolderInput>(registry, "delete_deck_folder");
  add_decode_only_arm<MoveDeckFolderInput>(registry, "move_deck_folder");
  add_decode_only_arm<MoveDeckInLibraryInput>(registry, "move_deck_in_library");
}

}  // namespace tamrel
