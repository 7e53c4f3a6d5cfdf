// The stored question payload checks at library open. Before a library connection is published,
// every note body and every question attempt is read back and held against the formats this
// build understands; one note or attempt this build cannot read refuses the library as a whole.
//
// Each check answers success or one plain sentence (not an error record) that ends the open; the
// validators' reasons are not passed on. A step or column failure answers the database error's
// own text; statements that cannot be prepared or started answer fixed sentences. Rows are
// visited in the order SQLite returns them, one row in memory at a time, and the first failure
// ends the check. Nothing is written or logged, and statements are released before the answer.
//
// Runs on the opening thread, on a connection no other part of the system can reach yet.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "database/sqlite/connection.h"

namespace tamrel::database {

// Success, or the sentence that refuses the library.
using EntryCheckOutcome = std::expected<void, std::string>;

// Walks `notes` (with the `question_definition` column from public schema 15 on, a NULL in its
// place below), then, from schema 15 on, runs check_question_attempts_at_entry.
EntryCheckOutcome check_question_payloads_at_entry(sqlite::Connection& connection, std::int64_t schema_version);

// Walks `question_attempts`: each checkpoint must validate and carry exactly the row's instance,
// note and card identifiers, instance hash and revision.
EntryCheckOutcome check_question_attempts_at_entry(sqlite::Connection& connection);

// A stored rich card side: text holding exactly one JSON value (nothing but white space after it,
// within the JSON depth limit) that the card rich-document check accepts. No text answers no.
bool is_valid_stored_card_side(std::optional<std::string_view> side);

}  // namespace tamrel::database
