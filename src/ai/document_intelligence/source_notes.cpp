#include "ai/document_intelligence/source_notes.h"

#include "ai/document_intelligence/document_output_error.h"
#include "base/json/json.h"

namespace tamrel {

Result<SourceNotes> validate_source_notes(const json::Value& reply) {
  auto notes = json::decode<SourceNotes>(reply, json::command_input_rules);
  if (!notes) return std::unexpected(DocumentOutputError::notes_off_schema(notes.error()));
  // The notes writer's content checks belong after this step.
  return std::move(*notes);
}

Result<SourceNotes> validate_source_notes_text(std::string_view reply) {
  auto parsed = json::parse(reply);
  if (!parsed) return std::unexpected(DocumentOutputError::notes_off_schema(parsed.error()));
  return validate_source_notes(*parsed);
}

}  // namespace tamrel
