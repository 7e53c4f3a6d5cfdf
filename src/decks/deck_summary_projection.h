// The deck summary projection: one grouped statement over decks, notes, cards and schedules that
// yields, per live deck, its source-note count, its card count and the cards due and studyable at
// an instant (the `build_deck_summary_sql` of the generation reads is this same text). A card
// joins its deck only when its own deck is also its note's deck, so a card moved elsewhere while
// its note stayed counts nowhere. Order: active decks first, then `sort_order`, name without
// regard to case, creation time. Runs on the thread that holds the library connection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "decks/deck_summary_dto.h"

namespace tamrel {

// The statement text: ?1 is the instant; with `one_deck` it also takes ?2, the deck identifier.
std::string build_deck_summary_sql(bool one_deck);

// The summary of one live deck at the current study day's instant, or "deck_not_found".
Result<DeckSummaryDto> load_deck_summary(sqlite::Connection& connection, std::string_view deck_id);

// Every live deck (archived ones included) at `instant`, in projection order.
Result<std::vector<DeckSummaryDto>> list_deck_summaries(sqlite::Connection& connection, std::int64_t instant);

}  // namespace tamrel
