#include "practice/attempt_errors.h"

namespace tamrel::practice {
namespace {

CommandError invalid_question(const char* message) { return {"invalid_question", message}; }

}  // namespace

CommandError AttemptError::exceeds_budget() { return invalid_question("The attempt exceeds its byte budget."); }
CommandError AttemptError::data_exceeds_budget() {
  return invalid_question("The question data exceeds its byte budget.");
}
CommandError AttemptError::not_encodable() { return invalid_question("The attempt could not be encoded."); }
CommandError AttemptError::malformed() {
  return invalid_question("The attempt has an unsupported or malformed structure.");
}
CommandError AttemptError::unsupported_version() {
  return {"unsupported_question_attempt", "This question-attempt version is not supported."};
}
CommandError AttemptError::invalid_revision() { return invalid_question("The attempt revision is invalid."); }
CommandError AttemptError::revision_limit() { return invalid_question("The attempt revision limit was reached."); }
CommandError AttemptError::unanswered_revision() {
  return invalid_question("The unanswered attempt has an invalid revision.");
}
CommandError AttemptError::saved_answer_mismatch() {
  return invalid_question("The saved answer does not match its receipt.");
}
CommandError AttemptError::response_time_out_of_range() {
  return invalid_question("The response time is outside the supported range.");
}
CommandError AttemptError::checked_answer_mismatch() {
  return invalid_question("The checked answer does not match its frozen evidence.");
}
CommandError AttemptError::not_self_assessed() {
  return invalid_question("This is not a self-assessed image question.");
}
CommandError AttemptError::image_target_unavailable() {
  return invalid_question("The captured image target is unavailable.");
}
CommandError AttemptError::reveal_mismatch() {
  return invalid_question("The self-assessed reveal does not match its captured evidence.");
}
CommandError AttemptError::check_unavailable() {
  return {"native_check_unavailable", "This build cannot check stored question attempts yet."};
}

}  // namespace tamrel::practice
