#include "database/schema_lineage.h"

#include <fmt/format.h>

#include "database/release_schema.h"

namespace tamrel::database {

std::expected<SchemaLineage, std::string> inspect_schema_lineage(sqlite::Connection& connection) {
  auto has_metadata = sqlite::query_single_value(
      connection, "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'schema_metadata')",
      &sqlite::Statement::read_bool);
  if (!has_metadata) {
    return std::unexpected(
        fmt::format("Could not inspect the schema lineage table: {}", has_metadata.error().display_text()));
  }
  if (*has_metadata) {
    auto lineage = sqlite::query_single_value(
        connection, "SELECT value FROM schema_metadata WHERE key = 'schema_lineage'", &sqlite::Statement::read_text);
    if (!lineage) {
      if (lineage.error().kind() == sqlite::SqliteErrorKind::no_row) {
        return SchemaLineage{SchemaLineage::Kind::Unsupported, "missing"};
      }
      return std::unexpected(fmt::format("Could not read the schema lineage: {}", lineage.error().display_text()));
    }
    if (*lineage == LEGACY_LINEAGE) return SchemaLineage{SchemaLineage::Kind::LegacyPublic, {}};
    if (*lineage == RELEASE_LINEAGE) return SchemaLineage{SchemaLineage::Kind::Release, {}};
    return SchemaLineage{SchemaLineage::Kind::Unsupported, std::move(*lineage)};
  }
  auto objects = sqlite::query_single_value(connection, "SELECT COUNT(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'",
                                            &sqlite::Statement::read_int64);
  if (!objects) {
    return std::unexpected(fmt::format("Could not inspect database contents: {}", objects.error().display_text()));
  }
  return SchemaLineage{*objects == 0 ? SchemaLineage::Kind::Empty : SchemaLineage::Kind::PrePublic, {}};
}

std::expected<std::int64_t, std::string> read_user_version(sqlite::Connection& connection) {
  auto version = sqlite::query_single_value(connection, "PRAGMA user_version", &sqlite::Statement::read_int64);
  if (!version) return std::unexpected(fmt::format("Could not read SQLite user_version: {}", version.error().display_text()));
  return *version;
}

std::expected<std::int64_t, std::string> read_data_version(sqlite::Connection& connection) {
  auto version = sqlite::query_single_value(connection, "PRAGMA data_version", &sqlite::Statement::read_int64);
  if (!version) return std::unexpected(version.error().display_text());
  return *version;
}

sqlite::SqliteResult<std::optional<MigrationLedgerRow>> read_migration_ledger_row(sqlite::Connection& connection,
                                                                                  std::int64_t version) {
  auto statement = connection.prepare("SELECT name, checksum FROM schema_migrations WHERE version = ?1");
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind_all(version); !bound) return std::unexpected(std::move(bound.error()));
  auto has_row = statement->step();
  if (!has_row) return std::unexpected(std::move(has_row.error()));
  if (!*has_row) return std::nullopt;
  auto name = statement->read_text(0);
  if (!name) return std::unexpected(std::move(name.error()));
  auto checksum = statement->read_text(1);
  if (!checksum) return std::unexpected(std::move(checksum.error()));
  return MigrationLedgerRow{std::move(*name), std::move(*checksum)};
}

std::string_view current_application_version() { return "0.1.1"; }

}  // namespace tamrel::database
