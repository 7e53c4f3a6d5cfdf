#include "database/sqlite_error_mapping.h"

#include <fmt/format.h>

#include "database/database_diagnostics.h"
#include "database/database_errors.h"

namespace tamrel::database {

CommandError map_sqlite_error(std::string_view event_code, std::string context,
                              const sqlite::SqliteError& error) {
  return map_sqlite_error(event_code, std::string_view(context), error);
}

CommandError map_sqlite_error(std::string_view event_code, const char* context,
                              const sqlite::SqliteError& error) {
  return map_sqlite_error(event_code, std::string_view(context), error);
}

CommandError map_sqlite_error(std::string_view event_code, std::string_view context,
                              const sqlite::SqliteError& error) {
  diagnostics::sqlite_operation_failed(event_code, context, error.display_text());
  return errors::database_failure();
}

CommandError database_error(const sqlite::SqliteError& error, std::source_location location) {
  return map_sqlite_error("database_operation_failed",
                          fmt::format("{}:{}", location.file_name(), location.line()), error);
}

}  // namespace tamrel::database
