// Reading the active record of one knowledge source by id ("SELECT record_json FROM
// knowledge_sources WHERE id = ?1 AND active = 1"): none when there is no active row, otherwise
// the decoded SourceRecord after the canonical document core's semantic source check.
//
// read_active_source_record maps failures the usual way (SQLite through database_error, JSON
// through json_error_to_app_error, both logged). load_active_source_record answers the same
// outcomes without mapping or logging anything, for the checks at library open, which must stay
// silent. Both run on a connection the caller holds (inside with_connection, or the bare
// connection being opened).
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <variant>

#include "base/command_error.h"
#include "base/json/decode_error.h"
#include "database/sqlite/connection.h"
#include "knowledge/source_record.h"

namespace tamrel::knowledge {

// Why a record could not be read: SQLite, its JSON, or the semantic source check.
using ActiveSourceFailure = std::variant<sqlite::SqliteError, json::JsonDecodeError, CommandError>;

std::expected<std::optional<SourceRecord>, ActiveSourceFailure> load_active_source_record(
    sqlite::Connection& connection, std::string_view source_id);

Result<std::optional<SourceRecord>> read_active_source_record(sqlite::Connection& connection,
                                                              std::string_view source_id);

}  // namespace tamrel::knowledge
