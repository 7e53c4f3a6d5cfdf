#include "practice/attempt_checkpoint.h"

#include <algorithm>
#include <limits>

#include "base/utf8.h"
#include "cards/question_grading.h"
#include "database/identifiers.h"
#include "practice/attempt_errors.h"
#include "practice/question_instance_services.h"

namespace tamrel::practice {
namespace {

constexpr std::int64_t kRevisionLimit = std::numeric_limits<std::int64_t>::max();

Result<void> check_expected_revision(std::int64_t expected) {
  if (expected < 1) return std::unexpected(AttemptError::invalid_revision());
  if (expected == kRevisionLimit) return std::unexpected(AttemptError::revision_limit());
  return {};
}

Result<void> check_response_time(std::int64_t response_time_ms) {
  if (response_time_ms < 0 || response_time_ms > kMaxResponseTimeMs) {
    return std::unexpected(AttemptError::response_time_out_of_range());
  }
  return {};
}

// Both revisions are at least 1 here, so the difference cannot overflow.
std::int64_t revision_step(std::int64_t revision, std::int64_t expected) { return revision - expected; }

Result<void> check_answering(const QuestionAttempt& attempt, const AnsweringState& state) {
  if (!state.saved) {
    if (attempt.revision != (attempt.assisted ? 2 : 1)) return std::unexpected(AttemptError::unanswered_revision());
    return {};
  }
  const SaveAnswerRequest& saved = *state.saved;
  if (auto valid = database::validate_identifier(saved.mutation_id, "answer mutation"); !valid) return valid;
  auto normalized = normalize_learner_answer(attempt.question, saved.answer);
  if (!normalized) return std::unexpected(std::move(normalized.error()));
  if (auto valid = check_expected_revision(saved.expected_revision); !valid) return valid;
  const std::int64_t step = revision_step(attempt.revision, saved.expected_revision);
  if (saved.answer != *normalized || !(step == 1 || (attempt.assisted && step == 2))) {
    return std::unexpected(AttemptError::saved_answer_mismatch());
  }
  return {};
}

Result<void> check_checked(const QuestionAttempt& attempt, const CheckedState& state) {
  const CheckedAnswer& record = state.record;
  const CheckAnswerRequest& request = record.request;
  if (auto valid = database::validate_identifier(request.check_id, "answer check"); !valid) return valid;
  if (auto valid = check_response_time(request.response_time_ms); !valid) return valid;
  auto normalized = normalize_learner_answer(attempt.question, request.answer);
  if (!normalized) return std::unexpected(std::move(normalized.error()));
  auto graded = cards::evaluate_question_response(attempt.question.instance.definition, normalized->response);
  if (!graded) return std::unexpected(std::move(graded.error()));
  if (request.answer != *normalized || record.evaluation != *graded || record.checked_at_ms < 0) {
    return std::unexpected(AttemptError::checked_answer_mismatch());
  }
  if (auto valid = check_expected_revision(request.expected_revision); !valid) return valid;
  if (revision_step(attempt.revision, request.expected_revision) != 1) {
    return std::unexpected(AttemptError::checked_answer_mismatch());
  }
  return {};
}

Result<void> check_revealed(const QuestionAttempt& attempt, const RevealedState& state) {
  const StoredInstance& instance = attempt.question.instance;
  const auto* occlusion = std::get_if<cards::ImageOcclusionQuestion>(&instance.definition.question);
  if (occlusion == nullptr) return std::unexpected(AttemptError::not_self_assessed());
  if (std::none_of(occlusion->questions.begin(), occlusion->questions.end(),
                   [&](const cards::OcclusionQuestion& target) { return target.id == instance.presentation_key; })) {
    return std::unexpected(AttemptError::image_target_unavailable());
  }
  const RevealAnswerRequest& request = state.record.request;
  if (auto valid = database::validate_identifier(request.reveal_id, "answer reveal"); !valid) return valid;
  if (auto valid = check_response_time(request.response_time_ms); !valid) return valid;
  const std::int64_t expected = attempt.assisted ? 2 : 1;
  if (request.expected_revision != expected || attempt.revision != expected + 1 || state.record.revealed_at_ms < 0) {
    return std::unexpected(AttemptError::reveal_mismatch());
  }
  return {};
}

}  // namespace

Result<QuestionAttempt> validate_question_attempt_checkpoint(std::string_view checkpoint_json) {
  if (checkpoint_json.size() > kAttemptByteBudget) return std::unexpected(AttemptError::exceeds_budget());
  auto stored = json::decode_text<StoredAttempt>(checkpoint_json);
  if (!stored) return std::unexpected(AttemptError::malformed());
  if (stored->attempt_version != 1) return std::unexpected(AttemptError::unsupported_version());
  auto question = decode_captured_question(stored->instance);
  if (!question) return std::unexpected(std::move(question.error()));
  QuestionAttempt attempt{std::move(*question), stored->revision, stored->assisted, std::move(stored->state)};
  if (attempt.revision < 1) return std::unexpected(AttemptError::invalid_revision());
  auto valid = std::visit(
      [&](const auto& state) -> Result<void> {
        using State = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<State, AnsweringState>) {
          return check_answering(attempt, state);
        } else if constexpr (std::is_same_v<State, CheckedState>) {
          return check_checked(attempt, state);
        } else {
          return check_revealed(attempt, state);
        }
      },
      attempt.state);
  if (!valid) return std::unexpected(std::move(valid.error()));
  return attempt;
}

Result<std::string> encode_stored_attempt(const QuestionAttempt& attempt) {
  const StoredAttempt stored{1, attempt.question.snapshot_text, attempt.revision, attempt.assisted, attempt.state};
  // Text from memory that is not UTF-8 cannot be stored as it stands.
  std::optional<std::string> text = json::encode_exact(stored);
  if (!text) return std::unexpected(AttemptError::not_encodable());
  if (text->size() > kAttemptByteBudget) return std::unexpected(AttemptError::data_exceeds_budget());
  return std::move(*text);
}

}  // namespace tamrel::practice
