// One-statement steps on a connection the caller holds (inside the database wrapper), for the
// asset ledger and the editor drafts that write beside it. Every SQLite failure maps through
// database_error with the location of the code that wrote the statement, so the log names the
// real call site. Same thread as the connection.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "database/sqlite_error_mapping.h"

namespace tamrel::ledger_sql {

// A statement's text with the place that wrote it.
struct SqlText {
  std::string_view text;
  std::source_location location;

  SqlText(const char* sql, std::source_location where = std::source_location::current())
      : text(sql), location(where) {}
  SqlText(std::string_view sql, std::source_location where = std::source_location::current())
      : text(sql), location(where) {}
};

// A value of the SQLite layer, or the mapped error.
template <class T>
Result<T> mapped(sqlite::SqliteResult<T>&& outcome, const std::source_location& location) {
  if (!outcome) return std::unexpected(database::database_error(outcome.error(), location));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*outcome);
  }
}

// The statement prepared and bound, ready to step.
template <class... Values>
Result<sqlite::Statement> prepare_bound(sqlite::Connection& connection, SqlText sql, const Values&... values) {
  auto statement = connection.prepare(sql.text);
  if (!statement) return std::unexpected(database::database_error(statement.error(), sql.location));
  if (auto bound = statement->bind_all(values...); !bound) {
    return std::unexpected(database::database_error(bound.error(), sql.location));
  }
  return std::move(*statement);
}

// Runs the statement to its end; answers the number of rows it changed.
template <class... Values>
Result<std::int64_t> execute(sqlite::Connection& connection, SqlText sql, const Values&... values) {
  auto statement = prepare_bound(connection, sql, values...);
  if (!statement) return std::unexpected(std::move(statement.error()));
  return mapped(statement->execute(), sql.location);
}

// The first column of the one row the statement must return, read with `read`.
template <class T, class... Values>
Result<T> single_value(sqlite::Connection& connection, SqlText sql, sqlite::SqliteResult<T> (sqlite::Statement::*read)(int) const,
                       const Values&... values) {
  auto statement = prepare_bound(connection, sql, values...);
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto row = statement->step_required_row(); !row) {
    return std::unexpected(database::database_error(row.error(), sql.location));
  }
  return mapped(((*statement).*read)(0), sql.location);
}

}  // namespace tamrel::ledger_sql
