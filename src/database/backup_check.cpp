#include "database/backup_check.h"

#include <fmt/format.h>

#include "data_repairs/data_repairs.h"
#include "database/entry.h"
#include "database/integrity_check.h"
#include "database/release_lineage.h"
#include "database/schema_lineage.h"
#include "database/sqlite_error_mapping.h"

namespace tamrel::database {
namespace {

constexpr std::int64_t kOldestBackupPublicSchema = 10;

std::unexpected<CommandError> invalid_backup(std::string message) {
  return std::unexpected(CommandError("invalid_backup", std::move(message)));
}

bool supported_backup_schema(const LineageAndVersion& library) {
  if (library.lineage == RELEASE_LINEAGE) return library.version >= 1 && library.version <= RELEASE_SCHEMA_VERSION;
  if (library.lineage == LEGACY_LINEAGE) {
    return library.version >= kOldestBackupPublicSchema && library.version <= LATEST_PUBLIC_SCHEMA_VERSION;
  }
  return false;
}

}  // namespace

Result<void> check_backup_schema_lineage(sqlite::Connection& connection, const LibrarySchema& schema) {
  auto lineage = inspect_schema_lineage(connection);
  if (!lineage) return invalid_backup(std::move(lineage.error()));
  switch (lineage->kind) {
    case SchemaLineage::Kind::Release:
      if (auto release = inspect_release_schema(connection, schema); !release) {
        return invalid_backup(std::move(release.error()));
      }
      return {};
    case SchemaLineage::Kind::LegacyPublic:
      if (auto ledger = verify_migration_ledger(connection, schema); !ledger) return invalid_backup(std::move(ledger.error()));
      if (auto repairs = data_repairs::read_data_repair_ledger(connection); !repairs) {
        return invalid_backup(std::move(repairs.error()));
      }
      return {};
    case SchemaLineage::Kind::Empty:
    case SchemaLineage::Kind::PrePublic:
    case SchemaLineage::Kind::Unsupported:
      break;
  }
  return invalid_backup("The backup does not have a supported Tamrel schema lineage.");
}

Result<void> check_backup_database(sqlite::Connection& connection, const LibrarySchema& schema) {
  auto integrity = read_integrity_check(connection);
  if (!integrity) return std::unexpected(database_error(integrity.error()));
  if (*integrity != "ok") return invalid_backup("The backup's SQLite library is damaged.");
  auto library = read_schema_lineage(connection, schema);
  if (!library) return std::unexpected(std::move(library.error()));
  if (!supported_backup_schema(*library)) {
    return std::unexpected(CommandError(
        "unsupported_backup_schema",
        fmt::format("This backup uses unsupported database lineage {} schema {}.", library->lineage, library->version)));
  }
  return {};
}

}  // namespace tamrel::database
