// persist_canonical_document: the one write that stores what a document adapter extracted. In a
// single BEGIN IMMEDIATE transaction on the library connection it re-reads the document row,
// completes the record from it (title, original filename, media type and path of the source
// file) and validates it, clears every canonical and derived row of the document (pages,
// elements, chunks, outline, outline and generation checkpoints), writes the page derivatives,
// the canonical rows with their evidence, or the image-set receipt with its stable chunk keys,
// and updates the document's counters and state. Either everything becomes visible or nothing:
// after any failure the transaction is rolled back and the document keeps its earlier rows,
// outline, checkpoints, counters and revision.
//
// The clock is not read here: `now` is the caller's one reading. Any thread; the call holds the
// library connection for its whole length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/database.h"
#include "document_canonical/canonical_document.h"
#include "document_ingestion/support/document_adapter.h"

namespace tamrel::document_ingestion {

Result<void> persist_canonical_document(const database::Database& database, std::string_view document_id,
                                        document_canonical::CanonicalDocument document,
                                        const IngestionDerivatives& derivatives, DocumentFormat format,
                                        std::int64_t now, bool mark_ready);

// The source columns of the document's row that persistence checks and copies.
struct StoredDocumentSource {
  std::string title;
  std::string original_filename;
  std::string media_type;
  std::int64_t byte_size = 0;
  std::string sha256;
  std::string relative_path;
};

// Exactly one source file whose size and SHA-256 equal the row's (bytes compared, no case
// folding); then the record's title becomes the row's title cleaned to 1,000 characters (none
// when empty) and its source file takes the row's original filename cleaned to 255 characters
// ("source." and the format's extension when empty), media type and path.
Result<void> complete_canonical_record(document_canonical::CanonicalDocument& document,
                                       const StoredDocumentSource& source);

// Deletes the document's source files, units, blocks, assets and chunk sources, children first.
Result<void> clear_canonical_document_rows(sqlite::Connection& connection, std::string_view document_id);

// Deletes the document's pages, elements, chunks, outline and outline and generation checkpoints.
Result<void> clear_document_derivatives(sqlite::Connection& connection, std::string_view document_id);

// "document_changed": "The document changed before extracted derivatives could be committed."
CommandError document_changed_before_commit();

#if TAMREL_DEVELOPMENT_BUILD
// Test seam of development builds: runs on the connection just before COMMIT (for example to
// leave a deferred foreign-key violation that makes the commit fail). Empty to remove.
void set_persistence_before_commit_hook(std::function<void(sqlite::Connection&)> hook);
#endif

}  // namespace tamrel::document_ingestion
