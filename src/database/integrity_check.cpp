#include "database/integrity_check.h"

#include <fmt/format.h>

#include <optional>

namespace tamrel::database {
namespace {

struct ForeignKeyViolation {
  std::string table;
  // Null for a row of a WITHOUT ROWID table, which has no row id to name.
  std::optional<std::int64_t> rowid;
};

sqlite::SqliteResult<std::optional<ForeignKeyViolation>> first_foreign_key_violation(
    sqlite::Connection& connection) {
  auto statement =
      connection.prepare("SELECT [table], rowid FROM pragma_foreign_key_check LIMIT 1");
  if (!statement) return std::unexpected(std::move(statement.error()));
  auto has_row = statement->step();
  if (!has_row) return std::unexpected(std::move(has_row.error()));
  if (!*has_row) return std::nullopt;
  auto table = statement->read_text(0);
  if (!table) return std::unexpected(std::move(table.error()));
  auto rowid = statement->read_optional_int64(1);
  if (!rowid) return std::unexpected(std::move(rowid.error()));
  return ForeignKeyViolation{std::move(*table), *rowid};
}

}  // namespace

std::expected<void, std::string> check_migrated_database_integrity(sqlite::Connection& connection) {
  auto violation = first_foreign_key_violation(connection);
  if (!violation) {
    return std::unexpected(fmt::format("Could not run SQLite foreign-key validation: {}",
                                       violation.error().display_text()));
  }
  if (*violation) {
    const auto& found = **violation;
    return std::unexpected(fmt::format(
        "The migrated database contains an invalid foreign-key reference in table {} at row {}.",
        found.table, found.rowid ? std::to_string(*found.rowid) : std::string("NULL")));
  }
  auto result = read_integrity_check(connection);
  if (!result) {
    return std::unexpected(
        fmt::format("Could not run SQLite integrity_check: {}", result.error().display_text()));
  }
  if (*result != "ok")
    return std::unexpected(fmt::format("SQLite integrity_check failed: {}", *result));
  return {};
}

sqlite::SqliteResult<std::string> read_integrity_check(sqlite::Connection& connection) {
  return sqlite::query_single_value(connection, "PRAGMA integrity_check",
                                    &sqlite::Statement::read_text);
}

sqlite::SqliteResult<std::int64_t> count_foreign_key_violations(sqlite::Connection& connection) {
  return sqlite::query_single_value(connection, "SELECT COUNT(*) FROM pragma_foreign_key_check",
                                    &sqlite::Statement::read_int64);
}

}  // namespace tamrel::database
