#include "documents/document_repository.h"

#include "database/sqlite_error_mapping.h"

namespace tamrel {

Result<bool> document_exists(const database::Database& database, std::string_view document_id) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<bool> {
    auto exists = sqlite::query_single_value(connection, "SELECT EXISTS(SELECT 1 FROM documents WHERE id = ?1)",
                                             &sqlite::Statement::read_int64, document_id);
    if (!exists) return std::unexpected(database::database_error(exists.error()));
    return *exists != 0;
  });
}

}  // namespace tamrel
