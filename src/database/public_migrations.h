// Applying one public schema migration to a library of the legacy lineage: its SQL, for version
// 18 the evidence backfill and the read-back of the whole evidence store, its ledger row and
// `user_version`, all in one immediate transaction, between the info events
// "database_migration_started" and "database_migration_completed" (target "database.migration";
// no event on failure). A failure rolls back whatever the transaction still holds and answers one
// English sentence; migrations committed before it stay, and the next run resumes from the ledger.
//
// Runs on the open path on the library's one connection, which must be in autocommit mode; the
// caller holds it exclusively.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "database/library_schema.h"
#include "database/public_migration_table.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

std::expected<void, std::string> apply_public_migration(sqlite::Connection& connection, const PublicMigration& migration,
                                                        const LibrarySchema& schema);

// Whole milliseconds of a non-negative nanosecond count, capped at the largest signed 64-bit value.
std::int64_t saturating_milliseconds(std::chrono::nanoseconds elapsed);

}  // namespace tamrel::database
