// LibrarySchema: everything the library open and the lineage proofs take from this build — the
// public migration table, the release catalogue, the registry of open-time content checks, the
// evidence writer that the public evidence backfill uses, and the conversion of a legacy public
// library into the release lineage. `built_in_library_schema()` is this build's; tests put
// together their own (a synthetic public table, an injected release catalogue, a recording
// registry, a fake conversion) so that the operations run unchanged on small fixtures.
//
// The referenced tables and registry must outlive every use of the record. Read-only once built;
// any thread.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "database/open_checks.h"
#include "database/public_migration_table.h"
#include "database/release_schema.h"
#include "database/sqlite/connection.h"
#include "document_canonical/evidence_store.h"

namespace tamrel::database {

struct LibrarySchema;

// Converts a legacy public library at public schema 30 into the release lineage at release
// schema 26; success or the failing step's sentence.
using ReleaseConversion = std::function<std::expected<void, std::string>(sqlite::Connection&, const LibrarySchema&)>;

struct LibrarySchema {
  PublicMigrationTable public_migrations;
  const ReleaseCatalogue* release = nullptr;
  const OpenCheckRegistry* checks = nullptr;
  const document_canonical::DocumentEvidenceWriter* evidence_writer = nullptr;
  ReleaseConversion release_conversion;
};

// The built-in tables, the process-wide registry `library_open_checks()`, the canonical evidence
// store's writer and `stage_release_conversion`.
const LibrarySchema& built_in_library_schema();

}  // namespace tamrel::database
