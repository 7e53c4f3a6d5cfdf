// SourceRecord: the stored record of a knowledge source (a passage of a document, a card, a
// study guide or a conversation turn) as far as the semantic source check reads it. The
// knowledge store adds its other members and its JSON form. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document_canonical/evidence_selector.h"
#include "document_canonical/source_locator.h"

namespace tamrel::document_canonical {

enum class SourceRecordKind : std::uint8_t { Document, Card, Guide, Conversation };

struct SourceRecord {
  std::string id;
  SourceRecordKind kind = SourceRecordKind::Document;
  std::string owner_id;
  std::string segment_key;
  std::string owner_revision;
  std::string content_hash;
  std::string title;
  std::string text;
  std::vector<EvidenceImage> images;
  std::uint64_t identity_version = 1;
  std::optional<SourceLocator> locator;
  std::optional<std::string> document_id;
  std::optional<std::string> note_id;
  std::optional<std::string> card_id;
  std::optional<std::string> guide_id;
  std::optional<std::string> conversation_id;
  std::optional<std::string> turn_id;
};

}  // namespace tamrel::document_canonical
