// What checkpoint validation needs of captured questions, which the practice module's capture
// code owns and installs at wiring time:
//   - decode_instance: reads a StoredInstance text and validates it as a captured question
//     (identifiers, a positive note revision, an existing presentation, the definition), giving
//     the question with its canonical snapshot text and instance hash;
//   - normalize_answer: checks a learner answer against the captured question (version, instance,
//     a gradable response) and gives its canonical form.
// Until the services are installed both refuse, so a library holding attempts is refused rather
// than trusted unchecked. Install before any library is opened; then any thread may call them.
#pragma once

#include <string_view>

#include "base/command_error.h"
#include "practice/question_attempt.h"

namespace tamrel::practice {

struct QuestionInstanceServices {
  Result<CapturedQuestion> (*decode_instance)(std::string_view snapshot_text) = nullptr;
  Result<LearnerAnswer> (*normalize_answer)(const CapturedQuestion& question, const LearnerAnswer& answer) = nullptr;
};

// Answers the services installed before, so tests can put them back.
QuestionInstanceServices install_question_instance_services(QuestionInstanceServices services);

// The installed services' answers; without them, "native_check_unavailable".
Result<CapturedQuestion> decode_captured_question(std::string_view snapshot_text);
Result<LearnerAnswer> normalize_learner_answer(const CapturedQuestion& question, const LearnerAnswer& answer);

}  // namespace tamrel::practice
