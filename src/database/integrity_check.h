// Soundness checks of a database file: the library at open and after migrations, and the side
// files that carry a library or part of it (backups, deck files, sync packages). They run on the
// connection they are given, inside the caller's exclusive use of it, take no lock, write
// nothing and retry nothing. The callers decide what a failure means for them.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "database/sqlite/connection.h"

namespace tamrel::database {

// Foreign-key validation first (stopping at the first violation), then SQLite's full integrity
// check, whose first row must be exactly "ok". A file with both kinds of damage reports the
// foreign-key violation. Fails with one of the sentences of the library open:
//   "The migrated database contains an invalid foreign-key reference in table {table} at row
//   {rowid}." "Could not run SQLite foreign-key validation: {error}" "SQLite integrity_check
//   failed: {result}" "Could not run SQLite integrity_check: {error}"
std::expected<void, std::string> check_migrated_database_integrity(sqlite::Connection& connection);

// The first row of "PRAGMA integrity_check" as text ("ok" for a sound file).
sqlite::SqliteResult<std::string> read_integrity_check(sqlite::Connection& connection);

// The number of rows of pragma_foreign_key_check.
sqlite::SqliteResult<std::int64_t> count_foreign_key_violations(sqlite::Connection& connection);

}  // namespace tamrel::database
