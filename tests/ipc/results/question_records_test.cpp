// The interactive question records: definitions written with every optional member present and
// null, the image-occlusion body with exactly its own keys, rectangles with non-finite numbers,
// the value route giving the direct route's bytes for every body kind, responses and their
// refusals, the evaluation and attempt view, and the question review fingerprint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "cards/evaluation.h"
#include "cards/question_definition.h"
#include "cards/question_definition_value.h"
#include "cards/question_response.h"
#include "ipc/records/practice_question_inputs.h"
#include "ipc/results/practice_attempt_results.h"
#include "tests/ipc/results/encoding_routes.h"

namespace tamrel {
namespace {

using namespace cards;
using testing::value_route_matches_direct_encoding;

json::Value rich(const char* text) {
  return json::Object{{"type", "doc"}, {"content", json::Array{json::Object{{"type", "paragraph"}, {"text", text}}}}};
}

RichItem item(const char* id) { return {id, rich(id)}; }

std::vector<QuestionDefinition> one_of_each_kind() {
  return {
      {1,
       SingleChoiceQuestion{rich("p"), {{"a", rich("A"), json::Value()}, {"b", "B", rich("why")}}, "a", json::Value()}},
      {2, SelectAllQuestion{rich("p"), {{"a", json::Value(), json::Value()}}, {"a"}, rich("e")}},
      {1, TrueFalseQuestion{"Ünïcode / \"quoted\"\n", false, json::Value(), rich("fixed")}},
      {1, MatchingQuestion{rich("p"), {{item("l"), item("r"), json::Value()}}, json::Value()}},
      {1, GroupingQuestion{rich("p"), {item("c1")}, {{item("x"), "c1", rich("because")}}, json::Value()}},
      {1, OrderingQuestion{json::Value(), {item("1"), item("2")}, rich("e")}},
      {4294967295u,
       ImageOcclusionQuestion{"img",
                              {{"m1", {0.1, 0.25, 1.0, 1e-7}}, {"m2", {0, -0.0, 3, 0.5}}},
                              {{"q", rich("p"), rich("a"), json::Value(), {"m1", "m2"}, OcclusionMode::hide_all}}}},
  };
}

// Non-finite coordinates are written as null (the question validator refuses such rectangles,
// so a stored definition never holds one).
QuestionDefinition occlusion_with_non_finite_rect() {
  QuestionDefinition definition = one_of_each_kind().back();
  std::get<ImageOcclusionQuestion>(definition.question).masks[1].rect = {std::numeric_limits<double>::quiet_NaN(), -0.0,
                                                                         3, std::numeric_limits<double>::infinity()};
  return definition;
}

TEST(QuestionRecords, DefinitionsWriteEveryOptionalMemberAsNull) {
  auto decoded = json::decode_text<QuestionDefinition>(
      R"({"schemaVersion":1,"question":{"correct":true,"kind":"true_false","statement":"S"}})");
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(json::encode(*decoded),
            R"({"schemaVersion":1,"question":{"kind":"true_false","statement":"S","correct":true,)"
            R"("explanation":null,"correctedStatement":null}})");

  const QuestionDefinition occlusion = occlusion_with_non_finite_rect();
  auto written = json::parse(json::encode(occlusion.question));
  ASSERT_TRUE(written);
  std::vector<std::string> keys;
  for (const auto& [key, value] : written->as_object()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "imageAssetId", "masks", "questions"}));
  EXPECT_EQ(json::encode(std::get<ImageOcclusionQuestion>(occlusion.question).masks),
            R"([{"id":"m1","rect":{"x":0.1,"y":0.25,"width":1.0,"height":1e-7}},)"
            R"({"id":"m2","rect":{"x":null,"y":-0.0,"width":3.0,"height":null}}])");
}

TEST(QuestionRecords, ValueRouteGivesTheDirectBytesForEveryKind) {
  for (const QuestionDefinition& definition : one_of_each_kind()) {
    SCOPED_TRACE(json::encode(definition));
    EXPECT_TRUE(value_route_matches_direct_encoding(definition, question_definition_value(definition)));
    // What is written reads back as the same definition.
    auto read_back = json::decode_text<QuestionDefinition>(json::encode(definition));
    ASSERT_TRUE(read_back) << read_back.error().message();
    EXPECT_EQ(json::encode(*read_back), json::encode(definition));
  }
  const QuestionDefinition non_finite = occlusion_with_non_finite_rect();
  EXPECT_TRUE(value_route_matches_direct_encoding(non_finite, question_definition_value(non_finite)));
  for (const NormalizedRect& rect : {NormalizedRect{0, 0, 0.5, 0.5}, NormalizedRect{std::nan(""), 1, 2, -3}}) {
    EXPECT_TRUE(value_route_matches_direct_encoding(rect, normalized_rect_value(rect)));
  }
  EXPECT_EQ(json::write(normalized_rect_value({std::nan(""), 0.5, 1, 0.25})),
            R"({"x":null,"y":0.5,"width":1.0,"height":0.25})");
}

TEST(QuestionRecords, DefinitionRefusalsNameTheVariantRecord) {
  const struct {
    const char* text;
    const char* refusal;
  } cases[] = {
      {R"({"kind":"true_false","statement":"s","correct":true,"options":[]})",
       "unknown field `options`, expected one of `statement`, `correct`, `explanation`, `correctedStatement`"},
      {R"({"kind":"single_choice","prompt":"p","options":[]})", "missing field `correctOptionId`"},
      {R"({"kind":"image_occlusion","imageAssetId":"i","masks":[],"questions":[{"id":"q","prompt":1,"answer":2,)"
       R"("explanation":null,"maskIds":[],"mode":"hide_one"}]})",
       "unknown variant `hide_one`, expected `hide_target` or `hide_all`"},
      {R"({"kind":"recall"})",
       "unknown variant `recall`, expected one of `single_choice`, `select_all`, `true_false`, `matching`, `grouping`, "
       "`ordering`, `image_occlusion`"},
      {R"(["ordering","p",[["a",null]]])",
       "invalid length 2, expected struct variant QuestionBody::Ordering with 3 elements"},
  };
  for (const auto& c : cases) {
    auto decoded = json::decode<QuestionBody>(*json::parse(c.text));
    ASSERT_FALSE(decoded) << c.text;
    EXPECT_EQ(decoded.error().message(), c.refusal);
  }
  // A required rich document may be null; the validator judges it.
  EXPECT_TRUE(json::decode<QuestionBody>(*json::parse(R"(["ordering",null,[["a",null]],null])")));
}

TEST(QuestionRecords, ResponsesAreReadWithTheirSixKindsOnly) {
  const struct {
    const char* text;
    const char* answer;  // the encoding, or the refusal
  } cases[] = {
      {R"({"selectedOptionId":null,"kind":"single_choice"})", R"({"kind":"single_choice","selectedOptionId":null})"},
      {R"({"kind":"single_choice"})", R"({"kind":"single_choice","selectedOptionId":null})"},
      {R"(["matching",[["l","r"]]])", R"({"kind":"matching","assignments":[{"itemId":"l","targetId":"r"}]})"},
      {R"({"kind":"grouping","assignments":[]})", R"({"kind":"grouping","assignments":[]})"},
      {R"({"kind":"image_occlusion"})",
       "unknown variant `image_occlusion`, expected one of `single_choice`, `select_all`, `true_false`, `matching`, "
       "`grouping`, `ordering`"},
      {R"({"selected":true})", "missing field `kind`"},
      {"5", "invalid type: integer `5`, expected internally tagged enum QuestionResponse"},
      {R"({"kind":5})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"kind":"matching"})", "missing field `assignments`"},
      {R"({"kind":"true_false","selectedOptionId":"a"})", "unknown field `selectedOptionId`, expected `selected`"},
  };
  for (const auto& c : cases) {
    auto decoded = json::decode<QuestionResponse>(*json::parse(c.text), json::command_input_rules);
    EXPECT_EQ(decoded ? json::encode(*decoded) : decoded.error().message(), c.answer) << c.text;
  }
}

TEST(QuestionRecords, EvaluationAndAttemptViewAreWrittenInOrder) {
  const Evaluation evaluation{1, Verdict::Incorrect, 0, 1, {BooleanFeedback{false, true, std::nullopt}}, std::nullopt};
  EXPECT_EQ(json::encode(evaluation),
            R"({"gradingPolicyVersion":1,"verdict":"incorrect","matchedCount":0,"requiredCount":1,)"
            R"("components":[{"kind":"boolean","selected":false,"expected":true,"correctedStatement":null}],)"
            R"("explanation":null})");
  EXPECT_EQ(json::encode(ComponentFeedback{PositionFeedback{"i", std::nullopt, 18446744073709551615u}}),
            R"({"kind":"position","itemId":"i","selectedPosition":null,"expectedPosition":18446744073709551615})");
  EXPECT_EQ(json::decode<Evaluation>(*json::parse(R"([1,"correct",-1,0,[],null])")).error().message(),
            "invalid value: integer `-1`, expected usize");

  const practice::LearnerAnswer answer{1, "i", TrueFalseResponse{false}};
  const struct {
    AttemptStateView progress;
    const char* written;
  } cases[] = {
      {AnsweringView{}, R"({"phase":"answering","savedAnswer":null})"},
      {CheckedView{"k", answer, 1500, 99, evaluation},
       R"({"phase":"checked","checkId":"k","firstAnswer":{"schemaVersion":1,"instanceId":"i","response":)"
       R"({"kind":"true_false","selected":false}},"responseTimeMs":1500,"checkedAtMs":99,"evaluation":)"},
      {RevealedView{"r", 5, 6, "A", json::Value()},
       R"({"phase":"revealed","revealId":"r","responseTimeMs":5,"revealedAtMs":6,"answer":"A","explanation":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::encode(c.progress).rfind(c.written, 0), 0u) << json::encode(c.progress);

  const PracticeQuestionAttemptDto view{"i", -2, true, PresentedOcclusionQuestion{rich("p"), {{0.5, 0.5, 0.25, 0.25}}},
                                        AnsweringView{answer}};
  EXPECT_EQ(json::encode(view),
            R"({"instanceId":"i","revision":-2,"assisted":true,"question":{"kind":"image_occlusion","prompt":)" +
                json::write(rich("p")) +
                R"(,"targetRectangles":[{"x":0.5,"y":0.5,"width":0.25,"height":0.25}]},"progress":{"phase":)"
                R"("answering","savedAnswer":{"schemaVersion":1,"instanceId":"i","response":{"kind":"true_false",)"
                R"("selected":false}}}})");
  EXPECT_EQ(json::encode(PresentedQuestionDto{PresentedMatchingQuestion{"p", {item("l")}, {}}}),
            R"({"kind":"matching","prompt":"p","items":[{"id":"l","content":)" + json::write(rich("l")) +
                R"(}],"targets":[]})");
}

TEST(QuestionRecords, ReviewFingerprintIsTheRequestTextAndTheContext) {
  EXPECT_EQ(question_review_fingerprint("r", {"i", 3, std::nullopt}),
            R"(question-review:v1:["r",{"instanceId":"i","attemptRevision":3,"overrideReason":null}])");
  EXPECT_EQ(question_review_fingerprint("{\"a\":\"b\n\x01\"}", {"i", -1, "too \"easy\""}),
            R"(question-review:v1:["{\"a\":\"b\n\u0001\"}",{"instanceId":"i","attemptRevision":-1,)"
            R"("overrideReason":"too \"easy\""}])");
  // The fingerprint is compact JSON after its prefix.
  auto array = json::parse(question_review_fingerprint("r\t", {"i", 3, "x"}).substr(19));
  ASSERT_TRUE(array);
  EXPECT_EQ(array->as_array().at(0).as_string(), "r\t");
}

}  // namespace
}  // namespace tamrel
