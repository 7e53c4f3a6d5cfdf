// The error records of question attempt checkpoints, one named constructor per failure, so the
// codes and sentences that stored checkpoints and the front end rely on are written once. Codes
// are "invalid_question" unless noted. Pure; any thread.
#pragma once

#include "base/command_error.h"

namespace tamrel::practice {

struct AttemptError {
  static CommandError exceeds_budget();
  static CommandError data_exceeds_budget();
  static CommandError not_encodable();
  static CommandError malformed();
  // "unsupported_question_attempt".
  static CommandError unsupported_version();
  static CommandError invalid_revision();
  static CommandError revision_limit();
  static CommandError unanswered_revision();
  static CommandError saved_answer_mismatch();
  static CommandError response_time_out_of_range();
  static CommandError checked_answer_mismatch();
  static CommandError not_self_assessed();
  static CommandError image_target_unavailable();
  static CommandError reveal_mismatch();
  // "native_check_unavailable": the captured-question services are not installed.
  static CommandError check_unavailable();
};

}  // namespace tamrel::practice
