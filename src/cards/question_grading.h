// The grader of interactive questions: evaluate_question_response holds a learner's response
// against a captured question definition and produces the Evaluation (grading policy 1), or
// refuses a response that is over budget, of another kind, or malformed. Image-occlusion
// questions are self-assessed and always refused here. Pure; any thread.
#pragma once

#include "base/command_error.h"
#include "cards/evaluation.h"
#include "cards/question_definition.h"
#include "cards/question_response.h"

namespace tamrel::cards {

Result<Evaluation> evaluate_question_response(const QuestionDefinition& definition, const QuestionResponse& response);

}  // namespace tamrel::cards
