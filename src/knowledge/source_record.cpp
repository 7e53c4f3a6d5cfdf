#include "knowledge/source_record.h"

namespace tamrel::knowledge {
namespace {

document_canonical::SourceRecordKind canonical_kind(KnowledgeSourceKind kind) {
  switch (kind) {
    case KnowledgeSourceKind::Document:
      return document_canonical::SourceRecordKind::Document;
    case KnowledgeSourceKind::Card:
      return document_canonical::SourceRecordKind::Card;
    case KnowledgeSourceKind::Guide:
      return document_canonical::SourceRecordKind::Guide;
    case KnowledgeSourceKind::Conversation:
      return document_canonical::SourceRecordKind::Conversation;
  }
  return document_canonical::SourceRecordKind::Document;
}

}  // namespace

document_canonical::SourceRecord to_canonical_source(const SourceRecord& source) {
  document_canonical::SourceRecord canonical;
  canonical.id = source.id;
  canonical.kind = canonical_kind(source.kind);
  canonical.owner_id = source.owner_id;
  canonical.segment_key = source.segment_key;
  canonical.owner_revision = source.owner_revision;
  canonical.content_hash = source.content_hash;
  canonical.title = source.title;
  canonical.text = source.text;
  canonical.images = source.images;
  canonical.identity_version = source.identity_version.value_or(1);
  canonical.locator = source.locator;
  canonical.document_id = source.document_id;
  canonical.note_id = source.note_id;
  canonical.card_id = source.card_id;
  canonical.guide_id = source.guide_id;
  canonical.conversation_id = source.conversation_id;
  canonical.turn_id = source.turn_id;
  return canonical;
}

}  // namespace tamrel::knowledge
