#include "decks/deck_command_arms.h"

#include "decks/deck_card_list.h"
#include "decks/deck_inputs.h"
#include "decks/deck_store.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_deck_command_arms(CommandArmRegistry& registry) {
  const auto database = state<database::Database>("database");
  add_synchronous_arm(registry, "create_deck", CommandStatus::implemented, create_deck, database,
                      argument<CreateDeckInput>("input"));
  add_synchronous_arm(registry, "get_deck", CommandStatus::implemented, get_deck, database,
                      argument<std::string>("deckId"));
  add_synchronous_arm(registry, "list_decks", CommandStatus::implemented, list_decks, database);
  add_synchronous_arm(registry, "update_deck", CommandStatus::implemented, update_deck, database,
                      argument<UpdateDeckInput>("input"));
  add_synchronous_arm(registry, "set_deck_archived", CommandStatus::implemented, set_deck_archived, database,
                      argument<SetDeckArchivedInput>("input"));
  add_synchronous_arm(registry, "list_deck_card_summaries", CommandStatus::implemented, list_deck_card_summaries,
                      database, argument<DeckCardSummaryQuery>("input"));
}

}  // namespace tamrel
