#include "tutor/tutor_answer_reply.h"

#include "base/json/json.h"

namespace tamrel {

CommandError TutorOutputError::invalid_response_structure() {
  return CommandError("invalid_semantic_content", "The tutor returned an invalid response structure.");
}

Result<ProviderAnswer> parse_tutor_answer(const json::Value& reply) {
  auto answer = json::decode<ProviderAnswer>(reply, json::command_input_rules);
  if (!answer) return std::unexpected(TutorOutputError::invalid_response_structure());
  // The tutor's checks of the decoded answer (citations, quiz shape) belong after this step.
  return std::move(*answer);
}

Result<ProviderAnswer> parse_tutor_answer_text(std::string_view reply) {
  auto parsed = json::parse(reply);
  if (!parsed) return std::unexpected(TutorOutputError::invalid_response_structure());
  return parse_tutor_answer(*parsed);
}

}  // namespace tamrel
