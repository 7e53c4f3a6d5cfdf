// The practice inputs: card events and reviews (the one array-form default of `activeTimeMs`),
// the attempt identity beside the save, check and reveal requests, remediation, the question
// review with its context, u32 schema versions, and the first faulty entry — nested ones
// included — being the one reported.
#include <gtest/gtest.h>

#include <string>

#include "decode_input.h"
#include "ipc/records/practice_question_inputs.h"
#include "ipc/records/progress_query_inputs.h"
#include "record_shapes.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;

const std::string kAnswer = R"({"schemaVersion":1,"instanceId":"i","response":{"kind":"true_false","selected":true}})";
const std::string kTarget = R"({"sessionId":"s","cardId":"c","instanceId":"i"})";

practice::LearnerAnswer true_answer() { return {1, "i", cards::TrueFalseResponse{true}}; }

std::string with_answer(const std::string& answer) {
  return R"({"target":)" + kTarget + R"(,"operationId":"o","answer":)" + answer + "}";
}

TEST(PracticeInputs, CardReviewsAndTheirOptionalActiveTime) {
  const SubmitReviewInput six{"s", "c", "u", "good", 1500, 3, std::nullopt};
  EXPECT_EQ(decode_input<SubmitReviewInput>(R"(["s","c","u","good",1500,3])"), six);
  EXPECT_EQ(decode_input<SubmitReviewInput>(R"(["s","c","u","good",1500,3,null])"), six);
  EXPECT_EQ(decode_input<SubmitReviewInput>(
                R"({"sessionId":"s","cardId":"c","submissionId":"u","outcome":"","responseTimeMs":-1,)"
                R"("scheduleRevision":-3,"activeTimeMs":7})"),
            (SubmitReviewInput{"s", "c", "u", "", -1, -3, 7}));
  EXPECT_EQ(decode_input<PracticeCardEventInput>(R"(["s","c"])"), (PracticeCardEventInput{"s", "c"}));
  const std::string object_without = R"({"sessionId":"s","cardId":"c","submissionId":"u","outcome":"good",)";
  const struct {
    std::string refusal;
    std::string answer;
  } cases[] = {
      {refusal_of<SubmitReviewInput>(R"(["s","c","u","good",1500])"),
       "invalid length 5, expected struct SubmitReviewInput with 7 elements"},
      {refusal_of<SubmitReviewInput>(R"(["s","c","u","good",1500,3,null,0])"),
       "invalid length 8, expected fewer elements in array"},
      {refusal_of<SubmitReviewInput>(object_without + R"("responseTimeMs":1500.0,"scheduleRevision":1})"),
       "invalid type: floating point `1500.0`, expected i64"},
      {refusal_of<SubmitReviewInput>(object_without + R"("scheduleRevision":1})"), "missing field `responseTimeMs`"},
      {refusal_of<SubmitReviewInput>(object_without + R"("responseTimeMs":1})"), "missing field `scheduleRevision`"},
      {refusal_of<SubmitReviewInput>(R"(["s","c","u",null,1,1])"), "invalid type: unit value, expected a string"},
      {refusal_of<PracticeCardEventInput>(R"({"sessionId":"s","cardId":"c","instanceId":"i"})"),
       "unknown field `instanceId`, expected `sessionId` or `cardId`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, c.answer);
}

TEST(PracticeInputs, AttemptRequestsNestTheirRecordsInEitherForm) {
  const std::string request = R"({"checkId":"k","expectedRevision":-2,"answer":)" + kAnswer + R"(,"responseTimeMs":9})";
  const CheckPracticeAnswerInput check{{"s", "c", "i"}, {"k", -2, true_answer(), 9}};
  EXPECT_EQ(decode_input<CheckPracticeAnswerInput>(R"({"target":)" + kTarget + R"(,"request":)" + request + "}"),
            check);
  EXPECT_EQ(decode_input<CheckPracticeAnswerInput>(R"({"request":)" + request + R"(,"target":["s","c","i"]})"), check);

  const SavePracticeAnswerInput save{{"s", "c", "i"}, {"m", 0, true_answer()}};
  EXPECT_EQ(decode_input<SavePracticeAnswerInput>(R"([["s","c","i"],["m",0,)" + kAnswer + "]]"), save);
  EXPECT_EQ(decode_input<RevealPracticeQuestionInput>(R"([["s","c","i"],["r",4,250]])"),
            (RevealPracticeQuestionInput{{"s", "c", "i"}, {"r", 4, 250}}));
  EXPECT_EQ(decode_input<RemediationInput>(with_answer(kAnswer)),
            (RemediationInput{{"s", "c", "i"}, "o", true_answer()}));
  EXPECT_EQ(
      decode_input<SubmitQuestionReviewInput>(R"({"review":["s","c","u","again",10,2,null],"question":["i",3,null]})"),
      (SubmitQuestionReviewInput{{"s", "c", "u", "again", 10, 2, std::nullopt}, {"i", 3, std::nullopt}}));
  EXPECT_EQ(decode_input<QuestionReviewContext>(R"({"instanceId":"i","attemptRevision":3})"),
            (QuestionReviewContext{"i", 3, std::nullopt}));
  EXPECT_EQ(decode_input<AttemptIdentityInput>(R"(["s","c","i"])"), (AttemptIdentityInput{"s", "c", "i"}));
}

TEST(PracticeInputs, TheFirstFaultyEntryIsReported) {
  const auto answer_with = [](const std::string& version, const std::string& response) {
    return with_answer(R"({"schemaVersion":)" + version + R"(,"instanceId":"i","response":)" + response + "}");
  };
  const std::string good_response = R"({"kind":"ordering","orderedItemIds":[]})";
  EXPECT_EQ(refusal_of<RemediationInput>(answer_with("4294967295", good_response)), "decoded");
  const struct {
    std::string refusal;
    std::string answer;
  } cases[] = {
      {refusal_of<RemediationInput>(answer_with("4294967296", good_response)),
       "invalid value: integer `4294967296`, expected u32"},
      {refusal_of<RemediationInput>(answer_with("-1", good_response)), "invalid value: integer `-1`, expected u32"},
      {refusal_of<RemediationInput>(answer_with("1.0", good_response)),
       "invalid type: floating point `1.0`, expected u32"},
      {refusal_of<RemediationInput>(answer_with("1", "null")),
       "invalid type: unit value, expected internally tagged enum QuestionResponse"},
      {refusal_of<RemediationInput>(answer_with("1", R"({"kind":"recall"})")),
       "unknown variant `recall`, expected one of `single_choice`, `select_all`, `true_false`, `matching`, "
       "`grouping`, `ordering`"},
      {refusal_of<RemediationInput>(with_answer(R"({"schemaVersion":1,"instanceId":"i"})")),
       "missing field `response`"},
      // A faulty request written before a faulty target is the one reported.
      {refusal_of<CheckPracticeAnswerInput>(R"({"request":{"checkId":1},"target":null})"),
       "invalid type: integer `1`, expected a string"},
      {refusal_of<CheckPracticeAnswerInput>(R"({"target":null,"request":{"checkId":1}})"),
       "invalid type: unit value, expected struct AttemptIdentityInput"},
      {refusal_of<CheckPracticeAnswerInput>(R"({"target":"s"})"),
       R"(invalid type: string "s", expected struct AttemptIdentityInput)"},
      {refusal_of<CheckPracticeAnswerInput>(
           R"({"target":["s","c","i"],"request":{"checkId":"k","expectedRevision":0,"answer":)" + kAnswer + "}}"),
       "missing field `responseTimeMs`"},
      {refusal_of<CheckPracticeAnswerInput>("{}"), "missing field `target`"},
      {refusal_of<SavePracticeAnswerInput>(
           R"({"target":["s","c","i"],"request":{"mutationId":"m","responseTimeMs":1}})"),
       "unknown field `responseTimeMs`, expected one of `mutationId`, `expectedRevision`, `answer`"},
      {refusal_of<RevealPracticeQuestionInput>(
           R"({"target":["s","c","i"],"request":{"expectedRevision":1,"responseTimeMs":1}})"),
       "missing field `revealId`"},
      {refusal_of<QuestionReviewContext>(R"(["i",3])"),
       "invalid length 2, expected struct QuestionReviewContext with 3 elements"},
      {refusal_of<SubmitQuestionReviewInput>(R"({"question":["i",3,null]})"), "missing field `review`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, c.answer);
}

TEST(PracticeInputs, WrongKindsAreAnsweredWithATextForEveryRecord) {
  testing::expect_wrong_kinds_refused<PracticeCardEventInput>("PracticeCardEventInput", 2, "missing field `sessionId`");
  testing::expect_wrong_kinds_refused<SubmitReviewInput>("SubmitReviewInput", 7, "missing field `sessionId`");
  testing::expect_wrong_kinds_refused<AttemptIdentityInput>("AttemptIdentityInput", 3, "missing field `sessionId`");
  testing::expect_wrong_kinds_refused<CheckPracticeAnswerInput>("CheckPracticeAnswerInput", 2,
                                                                "missing field `target`");
  testing::expect_wrong_kinds_refused<SavePracticeAnswerInput>("SavePracticeAnswerInput", 2, "missing field `target`");
  testing::expect_wrong_kinds_refused<RevealPracticeQuestionInput>("RevealPracticeQuestionInput", 2,
                                                                   "missing field `target`");
  testing::expect_wrong_kinds_refused<RemediationInput>("RemediationInput", 3, "missing field `target`");
  testing::expect_wrong_kinds_refused<SubmitQuestionReviewInput>("SubmitQuestionReviewInput", 2,
                                                                 "missing field `review`");
  testing::expect_wrong_kinds_refused<ReviewLogCursorDto>("ReviewLogCursorDto", 3, "missing field `reviewedAt`");
}

}  // namespace
}  // namespace tamrel
