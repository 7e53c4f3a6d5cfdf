#include "cards/question_errors.h"

namespace tamrel::cards {
namespace {

constexpr const char* kInvalidQuestion = "invalid_question";

}  // namespace

CommandError QuestionError::data_exceeds_budget() {
  return {kInvalidQuestion, "The question data exceeds its byte budget."};
}
CommandError QuestionError::definition_exceeds_budget() {
  return {kInvalidQuestion, "The question exceeds its byte budget."};
}
CommandError QuestionError::unavailable_reference() {
  return {kInvalidQuestion, "A question reference does not identify an available item."};
}
CommandError QuestionError::too_many_assignments() {
  return {kInvalidQuestion, "A response has more assignments than items."};
}
CommandError QuestionError::invalid_assignment() {
  return {kInvalidQuestion, "A response contains an invalid or duplicate assignment."};
}
CommandError QuestionError::response_kind_mismatch() {
  return {kInvalidQuestion, "The response kind does not match the captured question."};
}
CommandError QuestionError::unsupported_item_count() {
  return {kInvalidQuestion, "The question has an unsupported number of items."};
}
CommandError QuestionError::invalid_references() {
  return {kInvalidQuestion, "Question references must be unique and identify available items."};
}
CommandError QuestionError::requires_self_rating() {
  return {"question_requires_self_rating",
          "Reveal image-occlusion answers and rate recall; automatic grading is not supported."};
}

CommandError card_content_check_unavailable() {
  return {"native_check_unavailable", "This build cannot check this stored card content yet."};
}

}  // namespace tamrel::cards
