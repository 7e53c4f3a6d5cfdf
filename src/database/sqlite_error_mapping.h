// The one way an SQLite failure becomes an error record: the detail (the caller's event code, a
// context and SQLite's own text) goes to the diagnostic log at error level under
// "database.operation", and the caller gets "database_error" whatever the failure's kind (busy,
// constraint, corruption, missing row, wrong column type, parameter count). Any thread; the
// functions take no lock.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/sqlite_error.h"
#include "database/sqlite/statement.h"

namespace tamrel::database {

// Logs the failure event with `event_code` (it names the failed step and ends in "_failed" or
// "_error") and `context` (blank-separated key=value pairs, or "file:line"), then answers
// "database_error". The first form takes over the context text, the others borrow it.
CommandError map_sqlite_error(std::string_view event_code, std::string context,
                              const sqlite::SqliteError& error);
CommandError map_sqlite_error(std::string_view event_code, std::string_view context,
                              const sqlite::SqliteError& error);
CommandError map_sqlite_error(std::string_view event_code, const char* context,
                              const sqlite::SqliteError& error);

// The common path: event "database_operation_failed" with the calling file and line as context.
// File paths are written relative to the project root, so logs carry no build-machine paths.
CommandError database_error(const sqlite::SqliteError& error,
                            std::source_location location = std::source_location::current());

// A SQLite layer result as a command result: the value, or database_error with the calling line.
template <class T>
Result<T> database_result(sqlite::SqliteResult<T> value,
                          std::source_location location = std::source_location::current()) {
  if (!value) return std::unexpected(database_error(value.error(), location));
  return std::move(*value);
}
inline Result<void> database_result(sqlite::SqliteResult<void> value,
                                    std::source_location location = std::source_location::current()) {
  if (!value) return std::unexpected(database_error(value.error(), location));
  return {};
}

}  // namespace tamrel::database
