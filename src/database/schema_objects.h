// Questions about the schema objects of a database. Any thread, on a connection it holds.
#pragma once

#include <source_location>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

// True when a table (not a view or an index) of exactly this name exists; the comparison is
// SQLite's plain text comparison, so letter case counts. A failure maps through database_error.
Result<bool> sqlite_table_exists(sqlite::Connection& connection, std::string_view table_name,
                                 std::source_location location = std::source_location::current());

}  // namespace tamrel::database
