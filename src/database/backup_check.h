// The checks of a library that travels inside a backup file, before the backup is written out,
// read or restored: SQLite's integrity check, the proof of its lineage and ledgers, and a
// supported schema range (release 1 to 26, or legacy public 10 to 30). Both operations only read
// and answer error records: "invalid_backup" for damage and unproven lineages,
// "unsupported_backup_schema" outside the ranges, "database_error" for a failing statement.
//
// Any thread, on a connection to the backup's library held exclusively by the caller (normally a
// read-only connection to a file from outside).
#pragma once

#include "base/command_error.h"
#include "database/library_schema.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

// Release libraries must pass the release inspection, legacy public libraries the migration
// ledger proof and the repair ledger read; every refusal becomes "invalid_backup" with the failing
// step's message, any other lineage "invalid_backup" with "The backup does not have a supported
// Tamrel schema lineage.".
Result<void> check_backup_schema_lineage(sqlite::Connection& connection,
                                         const LibrarySchema& schema = built_in_library_schema());

Result<void> check_backup_database(sqlite::Connection& connection,
                                   const LibrarySchema& schema = built_in_library_schema());

}  // namespace tamrel::database
