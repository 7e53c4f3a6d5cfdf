// The canonical row writer: turns a validated canonical record into the rows of the five
// canonical tables (source files, units, blocks, assets, semantic chunk sources), in that order
// (the order of their foreign keys), then rebuilds the document's evidence from the blocks. It
// runs inside the persistence transaction after the document's earlier rows were deleted, never
// updates a row, and stamps every row with the transaction's one time. Used on the thread that
// holds the connection; the caller rolls back on failure.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "document_canonical/canonical_document.h"

namespace tamrel::document_ingestion {

Result<void> write_canonical_document_rows(sqlite::Connection& connection, std::string_view document_id,
                                           const document_canonical::CanonicalDocument& record, std::int64_t now);

}  // namespace tamrel::document_ingestion
