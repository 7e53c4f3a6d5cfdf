#include "knowledge/knowledge_errors.h"

namespace tamrel::knowledge {
namespace {

CommandError semantic(const char* message) { return {"invalid_semantic_content", message}; }

}  // namespace

CommandError KnowledgeError::too_many_qualifications() {
  return semantic("A knowledge unit has too many qualifications.");
}
CommandError KnowledgeError::conversation_source() {
  return semantic("Conversation messages cannot become authoritative knowledge units.");
}
CommandError KnowledgeError::excerpt_not_in_source() {
  return semantic("The knowledge excerpt does not occur in its source.");
}
CommandError KnowledgeError::excerpt_required() {
  return semantic("Text-derived knowledge must include a supporting source excerpt.");
}
CommandError KnowledgeError::evidence_set_invalid() {
  return semantic("The knowledge evidence set is empty or invalid.");
}
CommandError KnowledgeError::evidence_identities() {
  return semantic("Knowledge evidence identities are invalid or repeated.");
}
CommandError KnowledgeError::mixed_authority_classes() {
  return semantic("A knowledge unit cannot mix source authority classes.");
}
CommandError KnowledgeError::evidence_revision_mismatch() {
  return semantic("The selected evidence does not match its source revision.");
}
CommandError KnowledgeError::text_evidence_span() {
  return semantic("The selected text evidence is not an exact native source span.");
}
CommandError KnowledgeError::image_evidence() {
  return semantic("The selected image is not evidence for this source.");
}
CommandError KnowledgeError::deferred_record_invalid() {
  return {"deferred_record_invalid", "The deferred annotation does not match its admitted core or retained draft."};
}
CommandError KnowledgeError::receipt_invalid_coverage() {
  return semantic("The semantic-window receipt has invalid coverage.");
}
CommandError KnowledgeError::unit_without_evidence() { return semantic("A v2 analysis unit has no native evidence."); }
CommandError KnowledgeError::mixed_source_authority() {
  return semantic("The semantic-window receipt mixes unrelated source authority.");
}
CommandError KnowledgeError::source_changed() {
  return {"semantic_source_changed",
          "This material changed while AI processing was running. Prepare its current revision and retry."};
}

CommandError knowledge_check_unavailable() {
  return {"native_check_unavailable", "This build cannot check this stored knowledge yet."};
}

}  // namespace tamrel::knowledge
