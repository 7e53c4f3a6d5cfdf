// Reading and writing question attempt checkpoints.
//
// validate_question_attempt_checkpoint is the only way a stored checkpoint is read. It accepts a
// text only if the attempt transitions could have produced it from a fresh capture; its rules
// run in a fixed order and the first failure answers: the 4,000,000-byte budget, strict decoding,
// the checkpoint version, the captured question (through the installed captured-question
// services), the revision, then the rules of the state's phase, which re-check the stored answer
// and re-grade a checked one. The result carries the captured question with its instance hash;
// comparing that hash with the row's column is the caller's task.
//
// encode_stored_attempt writes a checkpoint (version 1) with the captured question's snapshot
// text embedded as a JSON string. Pure apart from the installed services; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "practice/question_attempt.h"

namespace tamrel::practice {

// Inclusive.
inline constexpr std::size_t kAttemptByteBudget = 4'000'000;
inline constexpr std::int64_t kMaxResponseTimeMs = 86'400'000;

Result<QuestionAttempt> validate_question_attempt_checkpoint(std::string_view checkpoint_json);

Result<std::string> encode_stored_attempt(const QuestionAttempt& attempt);

}  // namespace tamrel::practice
