// Small deck reads that other subsystems lean on: the name of an active deck, the proof that a
// name designates exactly one active deck (flashcard generation appends to a deck found by name,
// so the name must lead back to the chosen deck), and the two checks of study targets: whether a
// deck still exists and whether a subject holds any card that can be practised. None writes.
// The `locked_` and `resolve_` reads take the connection's wrapper themselves (any thread); the
// others run on a connection the caller holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/database.h"

namespace tamrel {

// The name of the active (not archived, not deleted) deck, or none.
Result<std::optional<std::string>> locked_read_deck_name(const database::Database& database, std::string_view deck_id);

// Success when exactly one active deck bears `deck_name` (compared exactly) and it is the expected
// deck; "document_generated_deck_missing" when none does; otherwise
// "document_generated_deck_name_ambiguous".
Result<void> resolve_generated_deck_by_name(const database::Database& database, std::string_view deck_name,
                                            std::string_view expected_deck_id);

// The identifier when a deck with it is not deleted (archived decks count); none without an
// identifier, without running a statement.
Result<std::optional<std::string>> find_undeleted_deck(sqlite::Connection& connection,
                                                       const std::optional<std::string>& deck_id);

// Whether an active deck of the subject holds a live card of a live note. Suspension and
// scheduling play no part.
Result<bool> subject_has_study_cards(sqlite::Connection& connection, std::string_view subject_id);

}  // namespace tamrel
