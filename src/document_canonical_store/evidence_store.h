// The canonical evidence store: for every canonical block of a stored document one occurrence row
// that ties the block to its unit and source file and points at a shared payload (the block's
// content, stored once per distinct content and addressed by its SHA-256) and carries the
// block's location; structural links between blocks are stored as links between occurrences.
//
// `write_canonical_evidence` rebuilds one document's evidence from its blocks while keeping the
// identity of every occurrence whose (payload hash, unit, location text) key is unchanged and
// unambiguous. It runs inside the caller's write transaction on the library connection and
// begins or commits nothing itself; on failure the caller rolls back, so the previous evidence
// survives. `read_canonical_evidence` verifies the whole library's evidence and only reads; it
// runs at every library open.
//
// Every function runs on the thread that holds the connection it is given; none takes a lock.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "document_canonical/canonical_document.h"
#include "document_canonical/evidence_payload.h"
#include "document_canonical/evidence_store.h"

namespace tamrel::document_canonical_store {

using document_canonical::BlockAttributeObjects;
using document_canonical::CanonicalBlock;
using document_canonical::EvidencePayload;

// The largest payload or location text the read check parses.
inline constexpr std::size_t kEvidenceJsonByteLimit = 8'000'000;

struct BuiltEvidence {
  std::string payload_sha256;
  std::string payload_json;
  std::string location_json;
};

// The block's payload and location in their written form. A structure that fails its check
// answers that check's error; a payload that fails validation, or whose text projection differs
// from the block's text, answers "invalid_canonical_evidence".
Result<BuiltEvidence> build_evidence_payload(const CanonicalBlock& block, const json::Object* attributes_override);

// Version 1, exactly one of text and table, a table only with role "table" and passing the
// structured-table check, a text of at most 250,000 characters of tab, line feed or U+0020 and
// above outside U+007F..U+009F. Any failure is "invalid_canonical_evidence".
Result<void> validate_evidence_payload(const EvidencePayload& payload);

// The text projection of a validated payload: its text, or its table's text projection.
Result<std::string> evidence_payload_text(const EvidencePayload& payload);

// Replaces the document's evidence inside the caller's transaction; `overrides` replaces the
// attributes of the blocks whose index it names.
Result<void> write_canonical_evidence(sqlite::Connection& connection, std::string_view document_id,
                                      std::span<const CanonicalBlock> blocks, const BlockAttributeObjects& overrides);

// write_canonical_evidence with no overrides.
Result<void> write_document_evidence(sqlite::Connection& connection, std::string_view document_id,
                                     std::span<const CanonicalBlock> blocks);

// Verifies every payload, occurrence and link of the library; reads only.
Result<void> read_canonical_evidence(sqlite::Connection& connection);

// The store as the writer the schema migration back-fills through. Stateless; any thread.
const document_canonical::DocumentEvidenceWriter& canonical_evidence_writer();

}  // namespace tamrel::document_canonical_store
