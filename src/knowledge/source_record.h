// SourceRecord: the record of one knowledge source (the `record_json` of a `knowledge_sources`
// row) — one segment of an owned material (a passage or image of a document, a card, a study
// guide section, a tutor turn) with its text, images, locator and authority class. Written with
// its eighteen members in order (`identityVersion` left out when it is 1, absent associations
// and locator as null); read strictly, `identityVersion` absent meaning 1.
//
// The semantic source check of the canonical document core reads the same facts;
// `to_canonical_source` hands them over. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "document_canonical/source_record.h"
#include "knowledge/knowledge_enumerations.h"
#include "knowledge/knowledge_unit.h"

namespace tamrel::knowledge {

struct SourceRecord {
  std::optional<std::uint64_t> identity_version;  // none means 1
  std::string id;
  KnowledgeSourceKind kind = KnowledgeSourceKind::Document;
  std::string owner_id;
  std::string segment_key;
  std::string owner_revision;
  std::string content_hash;
  std::string title;
  std::string text;
  ContentOrigin origin = ContentOrigin::SourceDocument;
  std::optional<std::string> document_id;
  std::optional<std::string> note_id;
  std::optional<std::string> card_id;
  std::optional<std::string> guide_id;
  std::optional<std::string> conversation_id;
  std::optional<std::string> turn_id;
  std::optional<SourceLocator> locator;
  std::vector<EvidenceImage> images;
  friend bool operator==(const SourceRecord&, const SourceRecord&) = default;
};

document_canonical::SourceRecord to_canonical_source(const SourceRecord& source);

constexpr auto describe_json(json::For<SourceRecord>) {
  return json::record<SourceRecord>(
      "SourceRecord", json::optional("identityVersion", &SourceRecord::identity_version).omit_when_none(),
      json::required("id", &SourceRecord::id), json::required("kind", &SourceRecord::kind),
      json::required("ownerId", &SourceRecord::owner_id), json::required("segmentKey", &SourceRecord::segment_key),
      json::required("ownerRevision", &SourceRecord::owner_revision),
      json::required("contentHash", &SourceRecord::content_hash), json::required("title", &SourceRecord::title),
      json::required("text", &SourceRecord::text), json::required("origin", &SourceRecord::origin),
      json::optional("documentId", &SourceRecord::document_id), json::optional("noteId", &SourceRecord::note_id),
      json::optional("cardId", &SourceRecord::card_id), json::optional("guideId", &SourceRecord::guide_id),
      json::optional("conversationId", &SourceRecord::conversation_id),
      json::optional("turnId", &SourceRecord::turn_id), json::optional("locator", &SourceRecord::locator),
      json::required("images", &SourceRecord::images));
}

}  // namespace tamrel::knowledge
