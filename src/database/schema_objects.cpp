#include "database/schema_objects.h"

#include "database/sqlite_error_mapping.h"

namespace tamrel::database {

Result<bool> sqlite_table_exists(sqlite::Connection& connection, std::string_view table_name,
                                 std::source_location location) {
  auto exists = sqlite::query_single_value(
      connection, "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1)",
      &sqlite::Statement::read_bool, table_name);
  if (!exists) return std::unexpected(database_error(exists.error(), location));
  return *exists;
}

}  // namespace tamrel::database
