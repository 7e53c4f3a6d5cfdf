// One statement of the generation ledger on a connection the caller holds: prepare, bind the
// values in order, run to the end; SQLite failures map through database_error at the caller's
// location. Used only inside with_connection bodies of this folder.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "database/sqlite_error_mapping.h"

namespace tamrel::ai::detail {

template <class... Values>
Result<std::int64_t> run_ledger_statement(sqlite::Connection& connection, std::string_view sql,
                                          std::source_location location, const Values&... values) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(database::database_error(statement.error(), location));
  if (auto bound = statement->bind_all(values...); !bound) {
    return std::unexpected(database::database_error(bound.error(), location));
  }
  auto changed = statement->execute();
  if (!changed) return std::unexpected(database::database_error(changed.error(), location));
  return *changed;
}

}  // namespace tamrel::ai::detail
