// The native gate of a knowledge unit: validate_knowledge_unit holds a unit's content against its
// own source (bounded fields, at most eight qualifications, no conversation source, a valid
// evidence set and typed payload, an excerpt found in the source or an image-bearing source), and
// validate_unit_evidence_set holds its grounding against the same source. The first failing check
// answers; nested validators' errors pass through unchanged. Characters are Unicode scalar values;
// blank means white space only. Pure; any thread.
#pragma once

#include "base/command_error.h"
#include "knowledge/knowledge_unit.h"
#include "knowledge/source_record.h"

namespace tamrel::knowledge {

Result<void> validate_knowledge_unit(const KnowledgeUnitInput& content, const SourceRecord& source);

Result<void> validate_unit_evidence_set(const Grounding& grounding, const SourceRecord& source);

}  // namespace tamrel::knowledge
