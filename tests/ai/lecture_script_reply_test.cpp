// The lecture script's decode step: slides with and without a question, and the refusal carrying
// the decoding message of each kind of fault.
#include <gtest/gtest.h>

#include <string>

#include "ai/document_intelligence/lecture_script_reply.h"
#include "base/json/json.h"
#include "tests/support/parsed_json.h"
#include "tests/support/result_text.h"

namespace tamrel {
namespace {

const std::string kOffSchema = "ai_document_output_invalid: The lecture does not match its schema: ";

std::string refusal_of(const std::string& reply) {
  return testing::result_text(validate_lecture_script(testing::parsed_json(reply)),
                              [](const WireScript&) { return std::string("decoded"); });
}

std::string script_with_question(const std::string& question) {
  return R"({"slides":[{"slideKey":"s1","talk":"t","question":)" + question + "}]}";
}

TEST(LectureScriptReply, SlidesDecodeWithOrWithoutAQuestion) {
  auto script = validate_lecture_script(testing::parsed_json(
      R"({"slides":[{"slideKey":"s1","talk":"t1"},{"slideKey":"s2","talk":"t2","question":null},)"
      R"(["s3","t3",{"timing":{"before":null},"style":"anything","prompt":"p","options":[{"text":"a","reply":"r"},["b","q"]],"correctOption":1}]]})"));
  ASSERT_TRUE(script);
  ASSERT_EQ(script->slides.size(), 3u);
  EXPECT_EQ(script->slides[0], (WireSlide{"s1", "t1", std::nullopt}));
  EXPECT_EQ(script->slides[1], (WireSlide{"s2", "t2", std::nullopt}));
  EXPECT_EQ(script->slides[2].question,
            (WireQuestion{CheckTiming::before, "anything", "p", {{"a", "r"}, {"b", "q"}}, 1}));
  EXPECT_TRUE(validate_lecture_script(testing::parsed_json(R"({"slides":[]})")));
}

TEST(LectureScriptReply, FaultsAreRefusedWithTheirDecodingMessage) {
  const std::string question_head = R"({"style":"recall","prompt":"p","options":[{"text":"a","reply":"r"}],)";
  struct Case {
    std::string reply;
    std::string message;
  };
  const Case cases[] = {
      {script_with_question(question_head + R"("timing":"during","correctOption":0})"),
       "unknown variant `during`, expected `before` or `after`"},
      {script_with_question(question_head + R"("timing":"Before","correctOption":0})"),
       "unknown variant `Before`, expected `before` or `after`"},
      {script_with_question(question_head + R"("timing":1,"correctOption":0})"),
       "invalid type: integer `1`, expected string or map"},
      {script_with_question(question_head + R"("timing":"after","correctOption":-1})"),
       "invalid value: integer `-1`, expected usize"},
      {script_with_question(question_head + R"("timing":"after","correctOption":1.0})"),
       "invalid type: floating point `1.0`, expected usize"},
      {script_with_question(question_head + R"("timing":"after"})"), "missing field `correctOption`"},
      {script_with_question(R"({"timing":"after","style":"s","prompt":"p","options":[{"text":"a","reply":"r","correct":true}],"correctOption":0})"),
       "unknown field `correct`, expected `text` or `reply`"},
      {script_with_question(R"({"timing":"after","style":"s","prompt":"p","options":[{"text":"a"}],"correctOption":0})"),
       "missing field `reply`"},
      {R"({"title":"L","slides":[]})", "unknown field `title`, expected `slides`"},
      {R"({"slides":[{"slideKey":"s","talk":"t","notes":""}]})",
       "unknown field `notes`, expected one of `slideKey`, `talk`, `question`"},
      {R"({"slides":[["s","t"]]})", "invalid length 2, expected struct WireSlide with 3 elements"},
      {R"([])", "invalid length 0, expected struct WireScript with 1 element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(refusal_of(c.reply), kOffSchema + c.message);
  }
  auto from_text = validate_lecture_script_text(std::string(128, '[') + std::string(128, ']'));
  ASSERT_FALSE(from_text);
  EXPECT_EQ(from_text.error().message, "The lecture does not match its schema: recursion limit exceeded at line 1 column 128");
}

}  // namespace
}  // namespace tamrel
