// Small helpers of the persistence writers: one bound, executed statement whose failure is
// mapped with the writer's own event and context, and the clamp of unsigned counts to SQLite's
// signed 64-bit integers. Used on the thread that holds the connection.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "database/sqlite_error_mapping.h"

namespace tamrel::document_ingestion {

// Unsigned counts and indexes are stored clamped to the largest signed 64-bit value.
constexpr std::int64_t clamp_to_int64(std::uint64_t value) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(value > largest ? largest : value);
}

// Binds `values`, runs the statement to its end and answers the number of changed rows; a
// failure is logged under `event` with `context` and answered as "database_error".
template <class... Values>
Result<std::int64_t> execute_row(sqlite::Statement& statement, std::string_view event, const std::string& context,
                                 const Values&... values) {
  if (auto bound = statement.bind_all(values...); !bound) {
    return std::unexpected(database::map_sqlite_error(event, std::string_view(context), bound.error()));
  }
  auto changed = statement.execute();
  if (!changed) return std::unexpected(database::map_sqlite_error(event, std::string_view(context), changed.error()));
  return *changed;
}

// Prepares `sql` for reuse across rows; a failure is logged under `event` with `context`.
inline Result<sqlite::Statement> prepare_row(sqlite::Connection& connection, std::string_view sql,
                                             std::string_view event, const std::string& context) {
  auto statement = connection.prepare_persistent(sql);
  if (!statement) return std::unexpected(database::map_sqlite_error(event, std::string_view(context), statement.error()));
  return std::move(*statement);
}

inline std::string document_context(std::string_view document_id) { return "document=" + std::string(document_id); }

}  // namespace tamrel::document_ingestion
