#include "decks/deck_errors.h"

#include <fmt/format.h>

namespace tamrel::deck_errors {

CommandError deck_name_empty() { return {"invalid_deck_name", "Enter a name for the deck."}; }

CommandError deck_name_too_long() {
  return {"invalid_deck_name", fmt::format("Deck names cannot exceed {} characters.", kMaximumDeckNameLength)};
}

CommandError deck_description_too_long() {
  return {"invalid_deck_description",
          fmt::format("Deck descriptions cannot exceed {} characters.", kMaximumDeckDescriptionLength)};
}

CommandError invalid_deck_revision() { return {"invalid_revision", "The deck revision is invalid."}; }

CommandError deck_not_found() { return {"deck_not_found", "That deck no longer exists."}; }

CommandError deck_changed() {
  return {"deck_changed", "This deck changed in another window. Reload it and try again."};
}

CommandError deck_card_search_too_long() {
  return {"deck_card_search_too_long",
          fmt::format("Deck search text cannot exceed {} characters.", kMaximumDeckSearchLength)};
}

CommandError invalid_deck_card_sort() {
  return {"invalid_deck_card_sort", "Sort deck cards by creation time or practice history."};
}

CommandError invalid_deck_card_page() {
  return {"invalid_deck_card_page", "The requested deck-card page is invalid."};
}

CommandError generated_deck_missing() {
  return {"document_generated_deck_missing", "The generated deck is no longer available for additional cards."};
}

CommandError generated_deck_name_ambiguous() {
  return {"document_generated_deck_name_ambiguous",
          "More than one active deck has the generated deck's name. Rename one of those decks before generating "
          "more cards so tamrel cannot append to the wrong destination."};
}

}  // namespace tamrel::deck_errors

namespace tamrel::deck_errors {

CommandError library_order_too_large() {
  return {"library_order_too_large", "The library contains too many ordered items."};
}

}  // namespace tamrel::deck_errors
