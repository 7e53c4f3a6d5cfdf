// The release lineage "tamrel-release-v1": creating a new library at release schema 26 in one
// transaction (`initialize_release_baseline`: all of it or an empty file), applying one release
// migration inside the caller's transaction (`apply_release_migration`, which first recomputes the
// migration's checksum), bringing an older release library to 26 one transaction per migration
// (`migrate_release_database`), and the strict inspection that proves a release library is what
// this build would have produced at its version (`inspect_release_schema`: lineage, version,
// ledger size, baseline row, every migration row, an empty repair ledger, then the stored-content
// checks of the open-check registry at public schema 30).
//
// The comparison of each migration's schema objects with a reference schema is not made yet; it
// comes with the release reference schemas. Every operation answers success (with a value where
// stated) or one English sentence, and takes the connection of the library (or of a copy) held
// exclusively by the caller on the open path.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "database/library_schema.h"
#include "database/release_schema.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

// The release schema version (1 to 26) of a proven release library. Reads only.
std::expected<std::int64_t, std::string> inspect_release_schema(sqlite::Connection& connection,
                                                                 const LibrarySchema& schema = built_in_library_schema());

// Inspection must pass at 26 ("This release database is schema {version}; schema 26 is required
// after migration." otherwise).
std::expected<void, std::string> require_current_release_schema(
    sqlite::Connection& connection, const LibrarySchema& schema = built_in_library_schema());

// Inspection must pass at 1 ("The staged release baseline has an unexpected schema version.").
std::expected<void, std::string> require_release_baseline_version(
    sqlite::Connection& connection, const LibrarySchema& schema = built_in_library_schema());

// Inside the caller's transaction: the lineage row, emptied ledgers, the baseline ledger row and
// user_version 1.
std::expected<void, std::string> set_release_lineage(sqlite::Connection& connection,
                                                     const LibrarySchema& schema = built_in_library_schema());

// Inside the caller's transaction: checksum, SQL, ledger row, user_version, inspection, integrity.
std::expected<void, std::string> apply_release_migration(sqlite::Connection& connection,
                                                         const ReleaseMigration& migration,
                                                         const LibrarySchema& schema = built_in_library_schema());

// An empty database (user_version 0) becomes a complete library at 26 in one transaction.
std::expected<void, std::string> initialize_release_baseline(sqlite::Connection& connection,
                                                             const LibrarySchema& schema = built_in_library_schema());

// Applies every migration above the library's version, each in its own transaction; answers
// whether any was applied.
std::expected<bool, std::string> migrate_release_database(sqlite::Connection& connection,
                                                          const LibrarySchema& schema = built_in_library_schema());

// Converts a legacy public library at public schema 30 into the release lineage. Not available in
// this build: it answers a refusal and changes nothing. The library open refuses legacy public
// libraries before reaching it while the public migration texts are missing.
std::expected<void, std::string> stage_release_conversion(sqlite::Connection& connection,
                                                          const LibrarySchema& schema);

}  // namespace tamrel::database
