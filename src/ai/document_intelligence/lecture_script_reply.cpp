#include "ai/document_intelligence/lecture_script_reply.h"

#include "ai/document_intelligence/document_output_error.h"
#include "base/json/json.h"

namespace tamrel {

Result<WireScript> validate_lecture_script(const json::Value& reply) {
  auto script = json::decode<WireScript>(reply, json::command_input_rules);
  if (!script) return std::unexpected(DocumentOutputError::lecture_off_schema(script.error()));
  // The lecture author's content checks belong after this step.
  return std::move(*script);
}

Result<WireScript> validate_lecture_script_text(std::string_view reply) {
  auto parsed = json::parse(reply);
  if (!parsed) return std::unexpected(DocumentOutputError::lecture_off_schema(parsed.error()));
  return validate_lecture_script(*parsed);
}

}  // namespace tamrel
