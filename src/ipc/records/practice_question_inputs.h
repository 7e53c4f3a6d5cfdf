// Input records of the practice commands: a card viewed or revealed in a session, a card review
// with its outcome and timings, and the requests on one attempt at an interactive question —
// save, check or reveal an answer (each beside the attempt's identity), remediate it, and review
// it — with the question side of a review (QuestionReviewContext) and the text that identifies a
// question review. The attempt identity, the learner answer and the three requests are the
// practice module's own records, nested here unchanged.
//
// Every record refuses unknown keys and, but for `activeTimeMs` of a card review, has an array
// form of exactly its field count. Texts, revisions and durations pass unchanged (a negative
// duration decodes): the operations judge them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/codec.h"
#include "practice/practice_session_inputs.h"
#include "practice/question_attempt.h"

namespace tamrel {

// `mark_practice_card_viewed` and `mark_practice_card_revealed`.
struct PracticeCardEventInput {
  std::string session_id;
  std::string card_id;
  friend bool operator==(const PracticeCardEventInput&, const PracticeCardEventInput&) = default;
};
constexpr auto describe_json(json::For<PracticeCardEventInput>) {
  using R = PracticeCardEventInput;
  return json::record<R>("PracticeCardEventInput", json::required("sessionId", &R::session_id),
                         json::required("cardId", &R::card_id));
}

// `submit_practice_review`; an array of 6 elements leaves `activeTimeMs` none.
struct SubmitReviewInput {
  std::string session_id;
  std::string card_id;
  std::string submission_id;
  std::string outcome;
  std::int64_t response_time_ms = 0;
  std::int64_t schedule_revision = 0;
  std::optional<std::int64_t> active_time_ms;
  friend bool operator==(const SubmitReviewInput&, const SubmitReviewInput&) = default;
};
constexpr auto describe_json(json::For<SubmitReviewInput>) {
  using R = SubmitReviewInput;
  return json::record<R>("SubmitReviewInput", json::required("sessionId", &R::session_id),
                         json::required("cardId", &R::card_id), json::required("submissionId", &R::submission_id),
                         json::required("outcome", &R::outcome), json::required("responseTimeMs", &R::response_time_ms),
                         json::required("scheduleRevision", &R::schedule_revision),
                         json::optional_with_default("activeTimeMs", &R::active_time_ms));
}

// `check_practice_question_answer`.
struct CheckPracticeAnswerInput {
  AttemptIdentityInput target;
  practice::CheckAnswerRequest request;
  friend bool operator==(const CheckPracticeAnswerInput&, const CheckPracticeAnswerInput&) = default;
};
constexpr auto describe_json(json::For<CheckPracticeAnswerInput>) {
  using R = CheckPracticeAnswerInput;
  return json::record<R>("CheckPracticeAnswerInput", json::required("target", &R::target),
                         json::required("request", &R::request));
}

// `save_practice_question_answer`.
struct SavePracticeAnswerInput {
  AttemptIdentityInput target;
  practice::SaveAnswerRequest request;
  friend bool operator==(const SavePracticeAnswerInput&, const SavePracticeAnswerInput&) = default;
};
constexpr auto describe_json(json::For<SavePracticeAnswerInput>) {
  using R = SavePracticeAnswerInput;
  return json::record<R>("SavePracticeAnswerInput", json::required("target", &R::target),
                         json::required("request", &R::request));
}

// `reveal_practice_question_answer`.
struct RevealPracticeQuestionInput {
  AttemptIdentityInput target;
  practice::RevealAnswerRequest request;
  friend bool operator==(const RevealPracticeQuestionInput&, const RevealPracticeQuestionInput&) = default;
};
constexpr auto describe_json(json::For<RevealPracticeQuestionInput>) {
  using R = RevealPracticeQuestionInput;
  return json::record<R>("RevealPracticeQuestionInput", json::required("target", &R::target),
                         json::required("request", &R::request));
}

// `remediate_practice_question`.
struct RemediationInput {
  AttemptIdentityInput target;
  std::string operation_id;
  practice::LearnerAnswer answer;
  friend bool operator==(const RemediationInput&, const RemediationInput&) = default;
};
constexpr auto describe_json(json::For<RemediationInput>) {
  using R = RemediationInput;
  return json::record<R>("RemediationInput", json::required("target", &R::target),
                         json::required("operationId", &R::operation_id), json::required("answer", &R::answer));
}

// The question side of a practice review: the instance, the attempt revision it was made
// against, and why the learner overrode the grade, if they did.
struct QuestionReviewContext {
  std::string instance_id;
  std::int64_t attempt_revision = 0;
  std::optional<std::string> override_reason;
  friend bool operator==(const QuestionReviewContext&, const QuestionReviewContext&) = default;
};
constexpr auto describe_json(json::For<QuestionReviewContext>) {
  using R = QuestionReviewContext;
  return json::record<R>("QuestionReviewContext", json::required("instanceId", &R::instance_id),
                         json::required("attemptRevision", &R::attempt_revision),
                         json::optional("overrideReason", &R::override_reason));
}

// `submit_practice_question_review`.
struct SubmitQuestionReviewInput {
  SubmitReviewInput review;
  QuestionReviewContext question;
  friend bool operator==(const SubmitQuestionReviewInput&, const SubmitQuestionReviewInput&) = default;
};
constexpr auto describe_json(json::For<SubmitQuestionReviewInput>) {
  using R = SubmitQuestionReviewInput;
  return json::record<R>("SubmitQuestionReviewInput", json::required("review", &R::review),
                         json::required("question", &R::question));
}

// The text that identifies one question review submission: "question-review:v1:" and the
// compact two-element array of the card review's own request text (as a JSON string, escaped
// like any other) and the question context. Never fails.
inline std::string question_review_fingerprint(std::string_view review_request_text,
                                               const QuestionReviewContext& question) {
  std::string out = "question-review:v1:[";
  json::append_string(out, review_request_text);
  out.push_back(',');
  json::encode_into(out, question);
  out.push_back(']');
  return out;
}

}  // namespace tamrel
