// A stand-in for the captured-question services, for tests of checkpoint validation and of the
// attempt scan at library open. A snapshot text here is a small JSON object
// {"identity":InstanceIdentity,"question":NAME,"presentationKey":KEY} naming one of the fixed
// questions below; the instance hash is the SHA-256 of the text as given. Answers are normalised
// the way the real services do for these questions: version 1, the same instance, a gradable
// response, select-all selections sorted. Install with FakeQuestionInstanceServices (restores the
// previous services when it goes). One test thread at a time.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/hash.h"
#include "base/json/json.h"
#include "cards/question_grading.h"
#include "practice/question_instance_services.h"

namespace tamrel::practice::testing {

inline cards::QuestionDefinition fake_question(std::string_view name) {
  using namespace cards;
  const auto choice = [](std::string id) { return ChoiceOption{std::move(id), json::Value("text"), json::Value()}; };
  if (name == "select_all") {
    return {1, SelectAllQuestion{json::Value("prompt"), {choice("a"), choice("b"), choice("c")}, {"a", "b"}, json::Value("because")}};
  }
  if (name == "occlusion") {
    return {1, ImageOcclusionQuestion{"asset", {}, {OcclusionQuestion{"target", {}, {}, {}, {"m"}, OcclusionMode::hide_target}}}};
  }
  return {1, SingleChoiceQuestion{json::Value("prompt"), {choice("a"), choice("b")}, "a", json::Value()}};
}

struct FakeSnapshot {
  InstanceIdentity identity;
  std::string question;
  std::string presentation_key;
};

constexpr auto describe_json(json::For<FakeSnapshot>) {
  return json::record<FakeSnapshot>("FakeSnapshot", json::required("identity", &FakeSnapshot::identity),
                                    json::required("question", &FakeSnapshot::question),
                                    json::required("presentationKey", &FakeSnapshot::presentation_key));
}

inline std::string fake_snapshot_text(const InstanceIdentity& identity, std::string_view question,
                                      std::string_view presentation_key = "main") {
  return json::encode(FakeSnapshot{identity, std::string(question), std::string(presentation_key)});
}

inline Result<CapturedQuestion> fake_decode_instance(std::string_view text) {
  auto snapshot = json::decode_text<FakeSnapshot>(text);
  if (!snapshot) {
    return fail("invalid_question", "The captured question has an unsupported or malformed structure.");
  }
  CapturedQuestion question;
  question.instance.identity = snapshot->identity;
  question.instance.definition = fake_question(snapshot->question);
  question.instance.presentation_key = snapshot->presentation_key;
  question.snapshot_text = std::string(text);
  question.instance_hash = sha256_hex(text);
  return question;
}

inline Result<LearnerAnswer> fake_normalize_answer(const CapturedQuestion& question, const LearnerAnswer& answer) {
  if (answer.schema_version != 1)
    return fail("unsupported_question_response", "This response version is not supported.");
  if (answer.instance_id != question.instance.identity.instance_id) {
    return fail("invalid_question", "The response belongs to a different question instance.");
  }
  if (auto graded = cards::evaluate_question_response(question.instance.definition, answer.response); !graded) {
    return std::unexpected(graded.error());
  }
  LearnerAnswer normalized = answer;
  if (auto* selection = std::get_if<cards::SelectAllResponse>(&normalized.response)) {
    std::sort(selection->selected_option_ids.begin(), selection->selected_option_ids.end());
  }
  return normalized;
}

class FakeQuestionInstanceServices {
 public:
  FakeQuestionInstanceServices()
      : previous_(install_question_instance_services({fake_decode_instance, fake_normalize_answer})) {}
  FakeQuestionInstanceServices(const FakeQuestionInstanceServices&) = delete;
  FakeQuestionInstanceServices& operator=(const FakeQuestionInstanceServices&) = delete;
  ~FakeQuestionInstanceServices() { install_question_instance_services(previous_); }

 private:
  QuestionInstanceServices previous_;
};

}  // namespace tamrel::practice::testing
