// One-statement steps on a connection the caller holds (inside the database wrapper), for the
// asset ledger and the editor drafts that write beside it. Every SQLite failure maps through
// database_error with the location of the code that wrote the statement, so the log names the
// real call site. Same thread as the connection.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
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

namespace detail {
inline sqlite::SqliteResult<std::string> read_column(const sqlite::Statement& statement, int column, std::string*) {
  return statement.read_text(column);
}
inline sqlite::SqliteResult<std::optional<std::string>> read_column(const sqlite::Statement& statement, int column,
                                                                   std::optional<std::string>*) {
  return statement.read_optional_text(column);
}
inline sqlite::SqliteResult<std::int64_t> read_column(const sqlite::Statement& statement, int column, std::int64_t*) {
  return statement.read_int64(column);
}
inline sqlite::SqliteResult<std::optional<std::int64_t>> read_column(const sqlite::Statement& statement, int column,
                                                                    std::optional<std::int64_t>*) {
  return statement.read_optional_int64(column);
}
inline sqlite::SqliteResult<bool> read_column(const sqlite::Statement& statement, int column, bool*) {
  return statement.read_bool(column);
}
}  // namespace detail

// Reads the current row's columns, in select order, into `out` (text, optional text, int64,
// optional int64 or bool, by the type of each); the first failure, mapped, is the answer.
template <class... Values>
Result<void> read_row(const sqlite::Statement& statement, const std::source_location& location, Values&... out) {
  int column = 0;
  std::optional<CommandError> failure;
  const auto read_one = [&](auto& value) {
    if (failure) return;
    auto read = detail::read_column(statement, column++, &value);
    if (!read) {
      failure = database::database_error(read.error(), location);
      return;
    }
    value = std::move(*read);
  };
  (read_one(out), ...);
  if (failure) return std::unexpected(std::move(*failure));
  return {};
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
