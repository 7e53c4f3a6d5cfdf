// The proofs a library of the legacy public lineage must pass before it is touched, and the
// runner that brings it to public schema 30:
//   - `verify_migration_ledger`: the ledger is an exact prefix of the public migration table and
//     agrees with SQLite's `user_version`, then the stored-content checks its version calls for run
//     in a fixed ladder (the repair ledger always; questions always; knowledge from 14; canonical
//     evidence from 18; historical image sources from 2 through 18; image-set ownership from 19,
//     the image extraction cache from 20, image processing from 21);
//   - `run_public_migrations`: applies every entry the ledger lacks, in version order, each in its
//     own transaction;
//   - `read_schema_lineage`: the proven lineage and version of a library file as an error record,
//     for callers that report to the learner (backups, read-only admission, upgrade checks).
// The proofs only read; refusals are one English sentence ending "The database was not
// modified." where the file is refused as a whole.
//
// Any thread, on a connection held exclusively by the caller.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/command_error.h"
#include "database/library_schema.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

// "The public schema lineage is present but its migration ledger is missing." when absent.
std::expected<void, std::string> require_public_migration_ledger(sqlite::Connection& connection);

// The public schema version (1 to 30) of a proven legacy public library.
std::expected<std::int64_t, std::string> verify_migration_ledger(sqlite::Connection& connection,
                                                                 const LibrarySchema& schema = built_in_library_schema());

// Refuses a library that still holds a document of a historical image source format.
std::expected<void, std::string> check_historical_image_sources(sqlite::Connection& connection);

// Whether any migration was applied.
std::expected<bool, std::string> run_public_migrations(sqlite::Connection& connection,
                                                       const LibrarySchema& schema = built_in_library_schema());

struct LineageAndVersion {
  std::string lineage;
  std::int64_t version = 0;
};

Result<LineageAndVersion> read_schema_lineage(sqlite::Connection& connection,
                                              const LibrarySchema& schema = built_in_library_schema());

}  // namespace tamrel::database
