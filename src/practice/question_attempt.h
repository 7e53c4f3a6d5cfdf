// The question attempt checkpoint: the record a `question_attempts` row keeps in
// `checkpoint_json` (StoredAttempt) — the captured question the learner saw (as the text of its
// StoredInstance), the attempt's revision, whether it was assisted, and its state: still being
// answered (with the last saved answer), checked and graded, or revealed for self-assessment.
//
// Reading is strict (exact members, `phase` anywhere in the state, integers of their width);
// writing follows the declared member order with optional values written as null. In memory a
// validated attempt is a QuestionAttempt, which carries the decoded captured question with its
// canonical snapshot text and instance hash. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"
#include "cards/evaluation.h"
#include "cards/question_definition.h"
#include "cards/question_response.h"
#include "cards/questions/display_order.h"

namespace tamrel::practice {

struct InstanceIdentity {
  std::string instance_id;
  std::string note_id;
  std::string card_id;
  std::int64_t note_revision = 0;
  friend bool operator==(const InstanceIdentity&, const InstanceIdentity&) = default;
};

// The order in which a captured question shows its items and targets (declared with the
// question rules that shuffle and check it).
using DisplayOrder = cards::DisplayOrder;

// A captured question as it was shown.
struct StoredInstance {
  std::uint32_t snapshot_version = 1;
  std::uint32_t grading_policy_version = 1;
  InstanceIdentity identity;
  cards::QuestionDefinition definition;
  std::string presentation_key;
  DisplayOrder display_order;
};

// A captured question with the texts derived from it: its canonical snapshot text and the
// lower-case hex SHA-256 of that text, which the attempt row stores as `instance_hash`.
struct CapturedQuestion {
  StoredInstance instance;
  std::string snapshot_text;
  std::string instance_hash;
};

struct LearnerAnswer {
  std::uint32_t schema_version = 1;
  std::string instance_id;
  cards::QuestionResponse response;
  friend bool operator==(const LearnerAnswer&, const LearnerAnswer&) = default;
};

struct SaveAnswerRequest {
  std::string mutation_id;
  std::int64_t expected_revision = 0;
  LearnerAnswer answer;
  friend bool operator==(const SaveAnswerRequest&, const SaveAnswerRequest&) = default;
};

struct CheckAnswerRequest {
  std::string check_id;
  std::int64_t expected_revision = 0;
  LearnerAnswer answer;
  std::int64_t response_time_ms = 0;
  friend bool operator==(const CheckAnswerRequest&, const CheckAnswerRequest&) = default;
};

struct CheckedAnswer {
  CheckAnswerRequest request;
  std::int64_t checked_at_ms = 0;
  cards::Evaluation evaluation;
  friend bool operator==(const CheckedAnswer&, const CheckedAnswer&) = default;
};

struct RevealAnswerRequest {
  std::string reveal_id;
  std::int64_t expected_revision = 0;
  std::int64_t response_time_ms = 0;
  friend bool operator==(const RevealAnswerRequest&, const RevealAnswerRequest&) = default;
};

struct RevealedAnswer {
  RevealAnswerRequest request;
  std::int64_t revealed_at_ms = 0;
  friend bool operator==(const RevealedAnswer&, const RevealedAnswer&) = default;
};

struct AnsweringState {
  std::optional<SaveAnswerRequest> saved;
  friend bool operator==(const AnsweringState&, const AnsweringState&) = default;
};

struct CheckedState {
  CheckedAnswer record;
  friend bool operator==(const CheckedState&, const CheckedState&) = default;
};

struct RevealedState {
  RevealedAnswer record;
  friend bool operator==(const RevealedState&, const RevealedState&) = default;
};

// Tagged by `phase`: "answering", "checked", "revealed".
using AttemptState = std::variant<AnsweringState, CheckedState, RevealedState>;

struct StoredAttempt {
  std::uint32_t attempt_version = 1;
  std::string instance;  // the captured question's snapshot text
  std::int64_t revision = 0;
  bool assisted = false;
  AttemptState state;
  friend bool operator==(const StoredAttempt&, const StoredAttempt&) = default;
};

// A checkpoint that passed validation, or one about to be written.
struct QuestionAttempt {
  CapturedQuestion question;
  std::int64_t revision = 0;
  bool assisted = false;
  AttemptState state;
};

constexpr auto describe_json(json::For<InstanceIdentity>) {
  return json::record<InstanceIdentity>(
      "InstanceIdentity", json::required("instanceId", &InstanceIdentity::instance_id),
      json::required("noteId", &InstanceIdentity::note_id), json::required("cardId", &InstanceIdentity::card_id),
      json::required("noteRevision", &InstanceIdentity::note_revision));
}
constexpr auto describe_json(json::For<LearnerAnswer>) {
  return json::record<LearnerAnswer>("LearnerAnswer", json::required("schemaVersion", &LearnerAnswer::schema_version),
                                     json::required("instanceId", &LearnerAnswer::instance_id),
                                     json::required("response", &LearnerAnswer::response));
}
constexpr auto describe_json(json::For<SaveAnswerRequest>) {
  return json::record<SaveAnswerRequest>("SaveAnswerRequest",
                                         json::required("mutationId", &SaveAnswerRequest::mutation_id),
                                         json::required("expectedRevision", &SaveAnswerRequest::expected_revision),
                                         json::required("answer", &SaveAnswerRequest::answer));
}
constexpr auto describe_json(json::For<CheckAnswerRequest>) {
  return json::record<CheckAnswerRequest>("CheckAnswerRequest",
                                          json::required("checkId", &CheckAnswerRequest::check_id),
                                          json::required("expectedRevision", &CheckAnswerRequest::expected_revision),
                                          json::required("answer", &CheckAnswerRequest::answer),
                                          json::required("responseTimeMs", &CheckAnswerRequest::response_time_ms));
}
constexpr auto describe_json(json::For<CheckedAnswer>) {
  return json::record<CheckedAnswer>("CheckedAnswer", json::required("request", &CheckedAnswer::request),
                                     json::required("checkedAtMs", &CheckedAnswer::checked_at_ms),
                                     json::required("evaluation", &CheckedAnswer::evaluation));
}
constexpr auto describe_json(json::For<RevealAnswerRequest>) {
  return json::record<RevealAnswerRequest>("RevealAnswerRequest",
                                           json::required("revealId", &RevealAnswerRequest::reveal_id),
                                           json::required("expectedRevision", &RevealAnswerRequest::expected_revision),
                                           json::required("responseTimeMs", &RevealAnswerRequest::response_time_ms));
}
constexpr auto describe_json(json::For<RevealedAnswer>) {
  return json::record<RevealedAnswer>("RevealedAnswer", json::required("request", &RevealedAnswer::request),
                                      json::required("revealedAtMs", &RevealedAnswer::revealed_at_ms));
}
constexpr auto describe_json(json::For<AnsweringState>) {
  return json::record<AnsweringState>("AnsweringState", json::optional("saved", &AnsweringState::saved));
}
constexpr auto describe_json(json::For<CheckedState>) {
  return json::record<CheckedState>("CheckedState", json::required("record", &CheckedState::record));
}
constexpr auto describe_json(json::For<RevealedState>) {
  return json::record<RevealedState>("RevealedState", json::required("record", &RevealedState::record));
}
constexpr auto describe_json(json::For<AttemptState>) {
  return json::tagged<AttemptState>("AttemptState", "phase", json::variant<AnsweringState>("answering", "Answering"),
                                    json::variant<CheckedState>("checked", "Checked"),
                                    json::variant<RevealedState>("revealed", "Revealed"));
}
constexpr auto describe_json(json::For<StoredAttempt>) {
  return json::record<StoredAttempt>(
      "StoredAttempt", json::required("attemptVersion", &StoredAttempt::attempt_version),
      json::required("instance", &StoredAttempt::instance), json::required("revision", &StoredAttempt::revision),
      json::required("assisted", &StoredAttempt::assisted), json::required("state", &StoredAttempt::state));
}

}  // namespace tamrel::practice
