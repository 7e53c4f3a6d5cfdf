// Opening a library file (`library.sqlite3`) as the managed state `Database`: one connection,
// configured for durability, whose schema lineage has been classified and proven, brought to the
// release schema 26 and checked. Callers: start-up (the live library), restore (a candidate),
// upgrade (a private copy), device sync (a received snapshot); `origin` says whether the file
// comes from outside, which adds SQLite's defensive mode to the connection.
//
// In order: classification and the lineage's proofs, which only read and run before any setting
// is changed, so every refusal leaves the file byte for byte as it was; then the busy timeout and
// the durability pragmas (write-ahead log, full sync, foreign keys); then the schema work — a new
// library in one transaction, each release or public migration, each data repair and the release
// conversion in its own, so that a failure keeps what committed before it and the next open
// resumes from the ledgers; then the integrity check after a change (without a change only when
// debug is admitted for "tamrel.database.integrity"). A legacy public library is refused before
// anything is written while this build lacks the public migration texts.
//
// Events: "database_open_started" (debug, "database.connection", `fileName`) and
// "database_schema_ready" (info, "database.migration", `schemaLineage`, `schemaVersion`,
// `migrationApplied`, `durationMs`). The open blocks, possibly for a whole migration; run it off
// the user-interface thread. The connection is private to the open until it is returned.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "database/database.h"
#include "database/library_schema.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

// The Database, or one English sentence (the caller picks the error code and stage it reports).
std::expected<Database, std::string> open_library_database(const std::filesystem::path& path,
                                                           sqlite::ConnectionOrigin origin,
                                                           const LibrarySchema& schema = built_in_library_schema());

// The text of the start event's `fileName`: the path's last component, or "library.sqlite3" when
// there is none, it is a parent-directory step, or it is not valid UTF-8.
std::string library_file_name_for_log(const std::filesystem::path& path);

}  // namespace tamrel::database
