// The deck store: the rows of `decks` as the deck commands use them, the two text rules for deck
// names and descriptions, the insertion of a new deck, and the bodies of `create_deck`,
// `get_deck`, `list_decks`, `update_deck` and `set_deck_archived` (deleting a deck belongs to the
// deletion service). Archiving stamps `archive_suspended_at` on the deck's live cards and removes
// the deck's rows from the full-text index; restoring clears the stamp and writes the rows again,
// so an archived deck is never due and never found by search. The learner's own suspension
// (`suspended_at`) is never touched here.
//
// The functions taking a Database take the library connection's wrapper themselves and may be
// called from any thread; `insert_deck_row` runs inside the caller's transaction on the thread
// that holds the connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "database/database.h"
#include "decks/deck_inputs.h"
#include "decks/deck_summary_dto.h"

namespace tamrel {

// The name trimmed of Unicode white space: 1 to 200 scalar values, else "invalid_deck_name".
Result<std::string> validate_deck_name(std::string_view name);
// The description trimmed: at most 2000 scalar values (empty allowed), else
// "invalid_deck_description".
Result<std::string> validate_deck_description(std::string_view description);

// Applies both rules, draws an identifier and appends the deck after every live deck (archived
// ones count). Answers the new deck's summary built in memory. Neither begins nor commits.
Result<DeckSummaryDto> insert_deck_row(sqlite::Connection& connection, std::string_view name,
                                       const std::optional<std::string>& description, std::int64_t now);

Result<DeckSummaryDto> create_deck(const database::Database& database, const CreateDeckInput& input);
Result<DeckSummaryDto> get_deck(const database::Database& database, const std::string& deck_id);
Result<std::vector<DeckSummaryDto>> list_decks(const database::Database& database);
Result<DeckSummaryDto> update_deck(const database::Database& database, const UpdateDeckInput& input);
Result<DeckSummaryDto> set_deck_archived(const database::Database& database, const SetDeckArchivedInput& input);

}  // namespace tamrel
