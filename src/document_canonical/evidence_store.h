// DocumentEvidenceWriter: the seam through which code outside the evidence store replaces one
// document's canonical evidence (payloads, occurrences and links) from its canonical blocks and
// the attribute objects that travel beside them, keyed by block index. The library's schema
// migration that backfills evidence for older libraries writes through it, inside its own
// transaction; ingestion will call the same operation with no attribute objects.
//
// Until the evidence store exists, the only writer is `refusing_document_evidence_writer`, which
// refuses every call as invalid evidence, so that nothing unverified is ever recorded. A writer
// is used on the thread that holds the connection it is given; the refusing writer is stateless
// and may be shared by any thread.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"
#include "document_canonical/canonical_document.h"

namespace tamrel::sqlite {
class Connection;
}

namespace tamrel::document_canonical {

// The attribute objects of a document's blocks, keyed by block index.
using BlockAttributeObjects = std::map<std::uint64_t, json::Object>;

class DocumentEvidenceWriter {
 public:
  virtual ~DocumentEvidenceWriter() = default;
  // Replaces the document's evidence inside the caller's transaction.
  virtual Result<void> write_document_evidence(sqlite::Connection& connection, std::string_view document_id,
                                               std::span<const CanonicalBlock> blocks,
                                               const BlockAttributeObjects& attributes) const = 0;
};

// "invalid_canonical_evidence": "Stored canonical evidence is unsupported, corrupt, or inconsistent."
CommandError invalid_canonical_evidence();

// The writer in force until the evidence store lands: every call answers invalid_canonical_evidence().
const DocumentEvidenceWriter& refusing_document_evidence_writer();

}  // namespace tamrel::document_canonical
