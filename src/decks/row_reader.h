// RowReader reads the columns of the current row of a statement and keeps the first failure, so
// that a row maps into a record in one pass and is checked once at the end; the failure answers
// through the database core's error mapping. Used on the thread that holds the connection.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "database/sqlite/statement.h"
#include "database/sqlite_error_mapping.h"

namespace tamrel {

class RowReader {
 public:
  explicit RowReader(const sqlite::Statement& statement) : statement_(statement) {}

  std::string text(int column) { return take(statement_.read_text(column)); }
  std::optional<std::string> optional_text(int column) { return take(statement_.read_optional_text(column)); }
  std::int64_t integer(int column) { return take(statement_.read_int64(column)); }
  std::optional<std::int64_t> optional_integer(int column) { return take(statement_.read_optional_int64(column)); }

  // Nothing, or the first column failure as "database_error".
  Result<void> status(std::source_location location = std::source_location::current()) const {
    if (failure_) return std::unexpected(database::database_error(*failure_, location));
    return {};
  }

 private:
  template <class T>
  T take(sqlite::SqliteResult<T>&& value) {
    if (value) return std::move(*value);
    if (!failure_) failure_ = std::move(value.error());
    return T{};
  }

  const sqlite::Statement& statement_;
  std::optional<sqlite::SqliteError> failure_;
};

// The "database_error" answer of an SQLite failure, as an unexpected value.
inline std::unexpected<CommandError> sqlite_failure(const sqlite::SqliteError& error,
                                                    std::source_location location = std::source_location::current()) {
  return std::unexpected(database::database_error(error, location));
}

// Prepares `sql`, binds `values` and runs it to the end; the number of rows it changed.
template <class... Values>
Result<std::int64_t> execute_sql(sqlite::Connection& connection, std::string_view sql, const Values&... values) {
  auto statement = connection.prepare(sql);
  if (!statement) return sqlite_failure(statement.error());
  if (auto bound = statement->bind_all(values...); !bound) return sqlite_failure(bound.error());
  auto changed = statement->execute();
  if (!changed) return sqlite_failure(changed.error());
  return *changed;
}

// Prepares `sql`, binds `values` and calls `read_row(reader)` for every row; the first failure.
template <class ReadRow, class... Values>
Result<void> for_each_row(sqlite::Connection& connection, std::string_view sql, ReadRow&& read_row,
                          const Values&... values) {
  auto statement = connection.prepare(sql);
  if (!statement) return sqlite_failure(statement.error());
  if (auto bound = statement->bind_all(values...); !bound) return sqlite_failure(bound.error());
  while (true) {
    auto row = statement->step();
    if (!row) return sqlite_failure(row.error());
    if (!*row) return {};
    RowReader reader(*statement);
    read_row(reader);
    if (auto status = reader.status(); !status) return status;
  }
}

}  // namespace tamrel
