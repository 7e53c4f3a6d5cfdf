// The evidence backfill of public migration 18: for every document that has stored source blocks,
// rebuild its canonical blocks (roles through `map_semantic_block_role`, content hashes computed
// afresh) and its block attribute objects from `document_source_blocks`, and hand them to the
// evidence writer, which replaces the document's evidence. Runs inside the migration's
// transaction, between its SQL and its ledger row.
//
// Bounds: the document ids are read completely first; one document's blocks at a time, at most
// 1,000,000 of them; an attribute text over 8,000,000 bytes is refused before it is decoded.
// Failures are error records: invalid evidence, the role error, the JSON error mapping, the
// writer's own, and SQLite failures through `map_sqlite_error` ("database_operation_failed").
#pragma once

#include <cstddef>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "document_canonical/evidence_store.h"

namespace tamrel::database {

inline constexpr std::size_t kBackfillBlocksPerDocumentLimit = 1'000'000;
inline constexpr std::size_t kBackfillAttributeBytesLimit = 8'000'000;

Result<void> backfill_document_evidence(sqlite::Connection& connection,
                                        const document_canonical::DocumentEvidenceWriter& writer);

}  // namespace tamrel::database
