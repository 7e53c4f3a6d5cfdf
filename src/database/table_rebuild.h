// Public migrations that rebuild tables others reference (entries 15 and 21) run with
// foreign-key enforcement switched off around their own transaction, so that dropping and
// renaming tables fires no foreign-key actions; the migration checks the whole foreign-key graph
// before its commit instead. `ForeignKeySuspension` guards the switch: disposed of while not
// restored, it tries the restore once more and ignores the result.
//
// Runs on the open path on the library's one connection, held exclusively by the caller.
#pragma once

#include <expected>
#include <string>

#include "database/library_schema.h"
#include "database/public_migration_table.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

// "PRAGMA foreign_keys" as a flag; failure "Could not inspect foreign-key enforcement: {error}".
std::expected<bool, std::string> read_foreign_key_enforcement(sqlite::Connection& connection);

class ForeignKeySuspension {
 public:
  explicit ForeignKeySuspension(sqlite::Connection& connection) : connection_(&connection) {}
  ForeignKeySuspension(const ForeignKeySuspension&) = delete;
  ForeignKeySuspension& operator=(const ForeignKeySuspension&) = delete;
  ~ForeignKeySuspension();

  [[nodiscard]] sqlite::Connection& connection() const { return *connection_; }
  [[nodiscard]] bool restored() const { return restored_; }
  void mark_restored() { restored_ = true; }

 private:
  sqlite::Connection* connection_;
  bool restored_ = false;
};

// Rolls back a transaction left open, switches enforcement on and checks that it is on; success
// only when enforcement is on and no transaction had been left open.
std::expected<void, std::string> restore_foreign_key_enforcement(ForeignKeySuspension& suspension);

std::expected<void, std::string> apply_table_rebuild_migration(sqlite::Connection& connection,
                                                               const PublicMigration& migration,
                                                               const LibrarySchema& schema);

}  // namespace tamrel::database
