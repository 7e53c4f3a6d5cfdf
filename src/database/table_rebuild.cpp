#include "database/table_rebuild.h"

#include <fmt/format.h>

#include "database/public_migrations.h"

namespace tamrel::database {

std::expected<bool, std::string> read_foreign_key_enforcement(sqlite::Connection& connection) {
  auto enforced = sqlite::query_single_value(connection, "PRAGMA foreign_keys", &sqlite::Statement::read_bool);
  if (!enforced) {
    return std::unexpected(fmt::format("Could not inspect foreign-key enforcement: {}", enforced.error().display_text()));
  }
  return *enforced;
}

ForeignKeySuspension::~ForeignKeySuspension() {
  if (!restored_) (void)restore_foreign_key_enforcement(*this);
}

std::expected<void, std::string> restore_foreign_key_enforcement(ForeignKeySuspension& suspension) {
  sqlite::Connection& connection = suspension.connection();
  const bool transaction_left_open = connection.in_transaction();
  if (transaction_left_open) {
    if (auto rolled_back = connection.exec_batch("ROLLBACK;"); !rolled_back) {
      return std::unexpected(fmt::format("Could not roll back the migration: {}", rolled_back.error().display_text()));
    }
  }
  if (auto switched = connection.exec_batch("PRAGMA foreign_keys = ON;"); !switched) {
    return std::unexpected(fmt::format("Could not restore foreign-key enforcement: {}", switched.error().display_text()));
  }
  auto enforced = read_foreign_key_enforcement(connection);
  if (!enforced) return std::unexpected(std::move(enforced.error()));
  if (!*enforced) return std::unexpected(std::string("Foreign-key enforcement was not restored after migration."));
  suspension.mark_restored();
  if (transaction_left_open) {
    return std::unexpected(std::string("The table-rebuild migration left an unfinished transaction."));
  }
  return {};
}

std::expected<void, std::string> apply_table_rebuild_migration(sqlite::Connection& connection,
                                                               const PublicMigration& migration,
                                                               const LibrarySchema& schema) {
  if (connection.in_transaction()) {
    return std::unexpected(std::string("A table-rebuild migration requires its own transaction."));
  }
  auto enforced = read_foreign_key_enforcement(connection);
  if (!enforced) return std::unexpected(std::move(enforced.error()));
  if (!*enforced) return std::unexpected(std::string("Foreign-key enforcement must be enabled before a migration."));
  if (auto switched = connection.exec_batch("PRAGMA foreign_keys = OFF;"); !switched) {
    return std::unexpected(
        fmt::format("Could not prepare the table-rebuild migration: {}", switched.error().display_text()));
  }
  ForeignKeySuspension suspension(connection);
  auto suspended = read_foreign_key_enforcement(connection);
  if (!suspended || *suspended) {
    (void)restore_foreign_key_enforcement(suspension);
    if (!suspended) return std::unexpected(std::move(suspended.error()));
    return std::unexpected(std::string("Could not suspend FK actions for the table-rebuild migration."));
  }
  auto migrated = apply_public_migration(connection, migration, schema);
  auto restored = restore_foreign_key_enforcement(suspension);
  if (migrated && restored) return {};
  if (!migrated && !restored) return std::unexpected(migrated.error() + " " + restored.error());
  return migrated ? restored : migrated;
}

}  // namespace tamrel::database
