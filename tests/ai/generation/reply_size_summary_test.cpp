// The reply size summary: the visible content's byte length, then the compact size of each known
// payload member of content that is one JSON object, in the fixed member order; anything else
// about the reply leaves the visible length alone, and nothing ever fails.
#include <gtest/gtest.h>

#include <string>

#include "ai/generation/reply_size_summary.h"
#include "base/json/json.h"

namespace tamrel::ai {
namespace {

json::Value reply_with_content(json::Value content) {
  json::Object message{{"role", "assistant"}, {"content", std::move(content)}};
  json::Object choice{{"index", 0}, {"message", json::Value(std::move(message))}};
  return json::Value(json::Object{{"id", "r1"}, {"choices", json::Value(json::Array{json::Value(std::move(choice))})}});
}

std::string summary_of(const json::Value& reply) { return json::write(build_reply_size_summary(reply)); }
std::string summary_of_content(const std::string& content) { return summary_of(reply_with_content(content)); }

TEST(ReplySizeSummary, MeasuresTheVisibleContentAndItsKnownMembers) {
  struct Case {
    std::string content;
    const char* summary;
  };
  const Case cases[] = {
      {"hello", R"({"visibleContentBytes":5})"},
      {"", R"({"visibleContentBytes":0})"},
      {"\xC3\xA9", R"({"visibleContentBytes":2})"},
      {R"({"cards":[1,2],"other":true})", R"({"visibleContentBytes":28,"cardsBytes":5})"},
      {R"({"overview":"ab","cards":null})", R"({"visibleContentBytes":30,"cardsBytes":0,"overviewBytes":4})"},
      // Escapes and numbers count as written again: "\u00e9" is é (2 bytes), 1e3 is 1000.0.
      {R"({"content":1e3,"units":"\u00e9"})", R"({"visibleContentBytes":32,"unitsBytes":4,"contentBytes":6})"},
      // White space in the content does not count; white space after it is allowed.
      {"{ \"cards\" : [ 1 , 2 ] }\n\t ", R"({"visibleContentBytes":26,"cardsBytes":5})"},
      // A repeated member counts with its last value.
      {R"({"cards":[1,2,3],"cards":[]})", R"({"visibleContentBytes":28,"cardsBytes":2})"},
      {R"({"cards":{},"units":"","content":false,"overview":0,"keyPoints":[],"explanations":null,)"
       R"("importantTerms":"x","processSteps":[{}],"comparisons":-1,"tables":0.5,"workedExamples":[],)"
       R"("retrievalChecks":{"a":1},"knowledgeUnitIds":["k"],"noLearningSourceIds":[]})",
       R"({"visibleContentBytes":254,"cardsBytes":2,"unitsBytes":2,"contentBytes":5,"overviewBytes":1,)"
       R"("keyPointsBytes":2,"explanationsBytes":0,"importantTermsBytes":3,"processStepsBytes":4,)"
       R"("comparisonsBytes":2,"tablesBytes":3,"workedExamplesBytes":2,"retrievalChecksBytes":7,)"
       R"("knowledgeUnitIdsBytes":5,"noLearningSourceIdsBytes":2})"},
      // Members are looked up only at the top of an object.
      {R"([1,2])", R"({"visibleContentBytes":5})"},
      {R"({"wrapper":{"cards":[]}})", R"({"visibleContentBytes":24})"},
      {R"("cards")", R"({"visibleContentBytes":7})"},
      // Content that is not exactly one JSON value.
      {R"({"cards":[]} x)", R"({"visibleContentBytes":14})"},
      {R"({"cards":[]}{})", R"({"visibleContentBytes":14})"},
      {"[", R"({"visibleContentBytes":1})"},
      {R"({"cards":[1,]})", R"({"visibleContentBytes":14})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(summary_of_content(c.content), c.summary) << c.content;
  }
}

TEST(ReplySizeSummary, RepliesOfAnyOtherShapeGiveTheVisibleLengthAlone) {
  const char* replies[] = {
      R"({})",
      R"({"choices":null})",
      R"({"choices":{"0":{"message":{"content":"x"}}}})",
      R"({"choices":[]})",
      R"({"choices":[null]})",
      R"({"choices":[{"message":"x"}]})",
      R"({"choices":[{"message":{}}]})",
      R"({"choices":[{"message":{"content":5}}]})",
      R"({"choices":[{"message":{"content":{"cards":[]}}}]})",
      R"({"choices":[{"message":{"content":null}}]})",
      R"({"choices":[{"message":{"content":["x"]}}]})",
      R"([{"message":{"content":"x"}}])",
      R"("text")",
  };
  for (const char* reply : replies) {
    auto value = json::parse(reply);
    ASSERT_TRUE(value) << reply;
    EXPECT_EQ(summary_of(*value), R"({"visibleContentBytes":0})") << reply;
  }
  // Only the first choice counts.
  auto two = json::parse(R"({"choices":[{"message":{"content":5}},{"message":{"content":"later"}}]})");
  EXPECT_EQ(summary_of(*two), R"({"visibleContentBytes":0})");
}

// `{"cards":` + arrays nested so that the whole content holds `levels` levels, the outer object
// counted.
std::string nested_content(int levels) {
  const int arrays = levels - 1;
  return R"({"cards":)" + std::string(static_cast<std::size_t>(arrays), '[') +
         std::string(static_cast<std::size_t>(arrays), ']') + "}";
}

TEST(ReplySizeSummary, NestingWithinTheReadersLimitIsMeasuredAndDeeperIsNot) {
  const std::string within = nested_content(127);
  EXPECT_EQ(summary_of_content(within),
            R"({"visibleContentBytes":)" + std::to_string(within.size()) + R"(,"cardsBytes":252})");
  const std::string deeper = nested_content(128);
  EXPECT_EQ(summary_of_content(deeper), R"({"visibleContentBytes":)" + std::to_string(deeper.size()) + "}");
}

TEST(ReplySizeSummary, LargeOrHostileContentIsMeasuredWithoutFailing) {
  const std::string brackets(10u << 20, '[');
  EXPECT_EQ(summary_of_content(brackets), R"({"visibleContentBytes":10485760})");
  const std::string text(50u << 20, 'a');
  EXPECT_EQ(summary_of_content(text), R"({"visibleContentBytes":52428800})");
  // A large member is measured by its compact text.
  const std::string overview(1u << 20, 'o');
  EXPECT_EQ(summary_of_content(R"({"overview":")" + overview + R"("})"),
            R"({"visibleContentBytes":1048591,"overviewBytes":1048578})");
}

}  // namespace
}  // namespace tamrel::ai
