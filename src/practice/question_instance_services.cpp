#include "practice/question_instance_services.h"

#include <atomic>

#include "practice/attempt_errors.h"

namespace tamrel::practice {
namespace {

std::atomic<decltype(QuestionInstanceServices::decode_instance)> installed_decode_instance{nullptr};
std::atomic<decltype(QuestionInstanceServices::normalize_answer)> installed_normalize_answer{nullptr};

}  // namespace

QuestionInstanceServices install_question_instance_services(QuestionInstanceServices services) {
  QuestionInstanceServices previous;
  previous.decode_instance = installed_decode_instance.exchange(services.decode_instance);
  previous.normalize_answer = installed_normalize_answer.exchange(services.normalize_answer);
  return previous;
}

Result<CapturedQuestion> decode_captured_question(std::string_view snapshot_text) {
  const auto decode = installed_decode_instance.load();
  if (decode == nullptr) return std::unexpected(AttemptError::check_unavailable());
  return decode(snapshot_text);
}

Result<LearnerAnswer> normalize_learner_answer(const CapturedQuestion& question, const LearnerAnswer& answer) {
  const auto normalize = installed_normalize_answer.load();
  if (normalize == nullptr) return std::unexpected(AttemptError::check_unavailable());
  return normalize(question, answer);
}

}  // namespace tamrel::practice
