// The error records of knowledge units, evidence, qualified structures and window receipts, one
// named constructor per failure, so the codes and sentences callers and stored diagnostics rely
// on are written once. Codes are "invalid_semantic_content" unless noted. Pure; any thread.
#pragma once

#include "base/command_error.h"

namespace tamrel::knowledge {

struct KnowledgeError {
  // Unit content.
  static CommandError too_many_qualifications();
  static CommandError conversation_source();
  static CommandError excerpt_not_in_source();
  static CommandError excerpt_required();
  // Evidence sets and evidence selections.
  static CommandError evidence_set_invalid();
  static CommandError evidence_identities();
  static CommandError mixed_authority_classes();
  static CommandError evidence_revision_mismatch();
  static CommandError text_evidence_span();
  static CommandError image_evidence();
  // "deferred_record_invalid".
  static CommandError deferred_record_invalid();
  // Window receipts.
  static CommandError receipt_invalid_coverage();
  static CommandError unit_without_evidence();
  static CommandError mixed_source_authority();
  // "semantic_source_changed".
  static CommandError source_changed();
};

// "native_check_unavailable": a check whose owning module is not part of this build yet.
CommandError knowledge_check_unavailable();

}  // namespace tamrel::knowledge
