// The tutor answer's decode step: what decodes (and to what), the decoding message of each kind of
// fault, and that the reader answers every fault, invalid reply text included, with the one fixed
// refusal.
#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"
#include "tests/support/parsed_json.h"
#include "tutor/tutor_answer_reply.h"

namespace tamrel {
namespace {

const CommandError kRefusal{"invalid_semantic_content", "The tutor returned an invalid response structure."};

// A quiz holding every required member, with `extra` spliced in before the closing brace.
std::string quiz_with(const std::string& extra) {
  return R"({"question":"q","expectedAnswer":"e","criteria":["c"],"explanation":"x","sourceIds":["s"],)"
         R"("knowledgeUnitIds":["k"])" +
         extra + "}";
}

TEST(TutorAnswerReply, ValidAnswersDecodeWithTheirDefaults) {
  auto minimal = parse_tutor_answer(testing::parsed_json(R"({"text":"t","sourceIds":[]})"));
  ASSERT_TRUE(minimal);
  EXPECT_EQ(*minimal, (ProviderAnswer{"t", {}, std::nullopt, std::nullopt}));
  auto null_members = parse_tutor_answer(testing::parsed_json(R"({"text":"t","sourceIds":[],"quiz":null,"feedback":null})"));
  EXPECT_EQ(null_members, minimal);

  auto full = parse_tutor_answer(testing::parsed_json(
      R"({"text":"t","sourceIds":["a","b"],"quiz":)" +
      quiz_with(R"(,"choices":["x","y"],"correctChoice":18446744073709551615,"questionCount":-2,"series":{"number":3})") +
      R"(,"feedback":{"outcome":{"partial":null},"explanation":"e","criteriaFeedback":["f"],"chosen":0}})"));
  ASSERT_TRUE(full);
  ASSERT_TRUE(full->quiz);
  EXPECT_EQ(full->quiz->choices, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(full->quiz->correct_choice, 18446744073709551615u);
  EXPECT_EQ(full->quiz->question_count, -2);
  EXPECT_EQ(full->quiz->series, (QuizSeries{3, std::nullopt}));
  ASSERT_TRUE(full->feedback);
  EXPECT_EQ(full->feedback->outcome, QuizOutcome::partial);
  EXPECT_TRUE(full->feedback->criteria_met.empty());
  EXPECT_EQ(full->feedback->chosen, 0u);

  auto open_quiz = parse_tutor_answer(testing::parsed_json(R"({"text":"t","sourceIds":[],"quiz":)" + quiz_with("") + "}"));
  ASSERT_TRUE(open_quiz);
  EXPECT_TRUE(open_quiz->quiz->choices.empty());
  EXPECT_FALSE(open_quiz->quiz->correct_choice);
  // The positional form, criteria met kept in order.
  auto positional = parse_tutor_answer(
      testing::parsed_json(R"(["t",[],null,["incorrect","e",["a","b"],[true,false],null]])"));
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->feedback->criteria_met, (std::vector<bool>{true, false}));
}

TEST(TutorAnswerReply, FaultsGiveTheirDecodingMessageAndOneFixedRefusal) {
  const std::string answer = R"({"text":"t","sourceIds":[],)";
  struct Case {
    std::string reply;
    std::string message;
  };
  const Case cases[] = {
      {R"({"text":"t","sourceIds":[],"confidence":0.9})",
       "unknown field `confidence`, expected one of `text`, `sourceIds`, `quiz`, `feedback`"},
      {R"({"text":"t"})", "missing field `sourceIds`"},
      {R"({"text":null,"sourceIds":[]})", "invalid type: unit value, expected a string"},
      {answer + R"("quiz":)" + quiz_with(R"(,"correctChoice":-1)") + "}",
       "invalid value: integer `-1`, expected usize"},
      {answer + R"("quiz":)" + quiz_with(R"(,"choices":null)") + "}", "invalid type: unit value, expected a sequence"},
      {answer + R"("quiz":{"question":"q","expectedAnswer":"e","criteria":[],"explanation":"x","sourceIds":[]}})",
       "missing field `knowledgeUnitIds`"},
      {answer + R"("quiz":)" + quiz_with(R"(,"series":{"number":1.5})") + "}",
       "invalid type: floating point `1.5`, expected i64"},
      {answer + R"("quiz":)" + quiz_with(R"(,"hint":"h")") + "}",
       "unknown field `hint`, expected one of `question`, `expectedAnswer`, `criteria`, `explanation`, `sourceIds`, "
       "`knowledgeUnitIds`, `choices`, `correctChoice`, `questionCount`, `series`"},
      {answer + R"("feedback":{"outcome":"wrong","explanation":"e","criteriaFeedback":[]}})",
       "unknown variant `wrong`, expected one of `correct`, `partial`, `incorrect`, `unclear`"},
      {answer + R"("feedback":{"outcome":1,"explanation":"e","criteriaFeedback":[]}})",
       "invalid type: integer `1`, expected string or map"},
      {answer + R"("feedback":{"outcome":"correct","explanation":"e","criteriaFeedback":[],"criteriaMet":null}})",
       "invalid type: unit value, expected a sequence"},
      {answer + R"("feedback":{"outcome":"correct","explanation":"e","criteriaFeedback":[],"criteriaMet":[1]}})",
       "invalid type: integer `1`, expected a boolean"},
      {answer + R"("feedback":{"outcome":"correct","explanation":"e"}})", "missing field `criteriaFeedback`"},
      {R"([])", "invalid length 0, expected struct ProviderAnswer with 4 elements"},
      {R"("answer")", "invalid type: string \"answer\", expected struct ProviderAnswer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(testing::command_input_decoding_message<ProviderAnswer>(c.reply), c.message);
    EXPECT_EQ(parse_tutor_answer(testing::parsed_json(c.reply)), std::unexpected(kRefusal));
  }
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  for (const std::string& text : {std::string("not json"), std::string(R"({"text":)"), deep}) {
    EXPECT_EQ(parse_tutor_answer_text(text), std::unexpected(kRefusal)) << text.substr(0, 20);
  }
  EXPECT_TRUE(parse_tutor_answer_text(R"({"text":"t","sourceIds":["s"]})"));
}

}  // namespace
}  // namespace tamrel
