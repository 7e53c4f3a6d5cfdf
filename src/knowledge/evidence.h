// Evidence identity and verification. evidence_identity derives the stable 32-digit id of a
// piece of evidence from its source id, source hash and selector only; verify_evidence_selection
// checks that a reference is a current, exact piece of a source: same revision, authority class
// and locator, its own derived id, and a selected text span equal to its excerpt or a selected
// image that the source carries. Failures are "invalid_semantic_content". Pure; any thread.
#pragma once

#include <string>

#include "base/command_error.h"
#include "knowledge/knowledge_unit.h"
#include "knowledge/source_record.h"

namespace tamrel::knowledge {

// The first 32 lower-case hex digits of the SHA-256 of the compact JSON text
// [2,sourceId,sourceHash,selector].
std::string evidence_identity(const EvidenceReference& evidence);

Result<void> verify_evidence_selection(const EvidenceReference& evidence, const SourceRecord& source);

}  // namespace tamrel::knowledge
