// Test fixtures for knowledge records: well-formed source records that pass the semantic source
// check, evidence references derived from them, and grounded units. Shared by the knowledge and
// database tests. One test thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "knowledge/evidence.h"
#include "knowledge/knowledge_unit.h"
#include "knowledge/source_record.h"

namespace tamrel::knowledge::testing {

// 32 lower-case hex digits that depend only on `seed`.
inline std::string hex_id(std::string_view seed) { return sha256_hex(seed).substr(0, 32); }

inline SourceRecord document_source(std::string_view document, std::string_view segment, std::string text,
                                    ContentOrigin origin = ContentOrigin::SourceDocument) {
  SourceRecord source;
  source.id = hex_id(std::string("source|") + std::string(document) + "|" + std::string(segment));
  source.kind = KnowledgeSourceKind::Document;
  source.owner_id = hex_id(document);
  source.segment_key = std::string(segment);
  source.owner_revision = "revision-1";
  source.content_hash = sha256_hex(text);
  source.title = "Chapter";
  source.text = std::move(text);
  source.origin = origin;
  source.document_id = source.owner_id;
  return source;
}

inline SourceRecord card_source(std::string_view card, std::string_view segment, std::string text) {
  SourceRecord source = document_source(card, segment, std::move(text), ContentOrigin::UserAuthored);
  source.kind = KnowledgeSourceKind::Card;
  source.document_id.reset();
  source.card_id = source.owner_id;
  source.note_id = hex_id(std::string("note|") + std::string(card));
  return source;
}

// A text selection of bytes [start, end) of the source's text, with its derived identity.
inline EvidenceReference text_evidence(const SourceRecord& source, std::uint64_t start, std::uint64_t end) {
  EvidenceReference evidence;
  evidence.source_id = source.id;
  evidence.source_hash = source.content_hash;
  evidence.selector = document_canonical::TextSelector{start, end};
  evidence.excerpt = source.text.substr(start, end - start);
  evidence.locator = source.locator;
  evidence.origin = source.origin;
  evidence.id = evidence_identity(evidence);
  return evidence;
}

inline EvidenceReference image_evidence(const SourceRecord& source, EvidenceImage image) {
  EvidenceReference evidence;
  evidence.source_id = source.id;
  evidence.source_hash = source.content_hash;
  evidence.selector = document_canonical::ImageSelector{std::move(image)};
  evidence.locator = source.locator;
  evidence.origin = source.origin;
  evidence.id = evidence_identity(evidence);
  return evidence;
}

// A fact unit whose excerpt is the first `excerpt_bytes` of the source text, grounded in the
// given evidence.
inline KnowledgeUnitInput grounded_unit(const SourceRecord& source, std::vector<EvidenceReference> evidence,
                                        std::size_t excerpt_bytes = 5) {
  KnowledgeUnitInput content;
  content.title = "A unit";
  content.kind = KnowledgeKind::Fact;
  content.statement = "A statement about the source.";
  content.topic = "Topic";
  content.supporting_excerpt = source.text.substr(0, excerpt_bytes);
  content.grounding = Grounding{2, Importance::Core, std::move(evidence)};
  return content;
}

}  // namespace tamrel::knowledge::testing
