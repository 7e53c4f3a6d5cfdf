// The error records of question grading and of the stored card-content checks, one named
// constructor per failure, so that the codes and sentences stored checkpoints and the front end
// rely on are written once. Pure; any thread.
#pragma once

#include "base/command_error.h"

namespace tamrel::cards {

// Refusals of "invalid_question" unless noted.
struct QuestionError {
  // "The question data exceeds its byte budget."
  static CommandError data_exceeds_budget();
  // "The question exceeds its byte budget." (a stored definition over its limit)
  static CommandError definition_exceeds_budget();
  // "A question reference does not identify an available item."
  static CommandError unavailable_reference();
  // "A response has more assignments than items."
  static CommandError too_many_assignments();
  // "A response contains an invalid or duplicate assignment."
  static CommandError invalid_assignment();
  // "The response kind does not match the captured question."
  static CommandError response_kind_mismatch();
  // "The question has an unsupported number of items."
  static CommandError unsupported_item_count();
  // "Question references must be unique and identify available items."
  static CommandError invalid_references();
  // "question_requires_self_rating": image-occlusion answers are revealed and self-rated.
  static CommandError requires_self_rating();
};

// "native_check_unavailable": a check whose owning module is not part of this build yet.
CommandError card_content_check_unavailable();

}  // namespace tamrel::cards
