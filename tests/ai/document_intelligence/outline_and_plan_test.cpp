// The strict outline reader and the section-plan record in both directions.
#include <gtest/gtest.h>

#include <string>

#include "ai/document_intelligence/contracts/document_outline.h"
#include "ai/document_intelligence/contracts/planned_guide_section.h"

namespace tamrel {
namespace {

template <class T>
std::string outcome(const std::expected<T, json::JsonDecodeError>& result) {
  return result ? std::string("ok") : result.error().message();
}

const std::string kSection =
    R"({"title":"Cells","pageStart":1,"pageEnd":3,"summary":"s","learningObjectives":["o"],"keyConcepts":["k"]})";

TEST(OutlineReader, AcceptsExactlyTheFourMembersInAnyOrder) {
  struct Case {
    std::string text;
    std::string expected;  // "ok" or the start of the decoding message
  };
  const Case cases[] = {
      {R"({"summary":"","learningObjectives":[],"keyConcepts":[],"sections":[]})", "ok"},
      {R"({"sections":[)" + kSection + R"(],"keyConcepts":["a"],"summary":"x","learningObjectives":[]} )" "\n", "ok"},
      {R"({"summary":"","learningObjectives":[],"keyConcepts":[],"sections":[],"extra":null})",
       "unknown field `extra`, expected one of `summary`, `learningObjectives`, `keyConcepts`, `sections`"},
      {R"({"summary":"","learningObjectives":[],"sections":[]})", "missing field `keyConcepts`"},
      {R"({"learningObjectives":[],"keyConcepts":[]})", "missing field `summary`"},
      {R"({"summary":"a","summary":"a","learningObjectives":[],"keyConcepts":[],"sections":[]})",
       "duplicate field `summary`"},
      {R"({"summary":"","learningObjectives":[],"keyConcepts":[],"sections":[]} {})", "trailing characters"},
      {R"(["",[],[],[]])", "invalid type: sequence, expected struct DocumentOutline"},
      {R"({"summary":"","learningObjectives":[],"keyConcepts":[],"sections":{}})", "invalid type: map, expected a sequence"},
      {R"({"summary":"","learningObjectives":[],"keyConcepts":[],"sections":[{"title":"t"}]})",
       "missing field `pageStart`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string got = outcome(read_document_outline(c.text));
    EXPECT_TRUE(got.starts_with(c.expected)) << got;
  }
  auto outline = read_document_outline(R"({"summary":"S","learningObjectives":[],"keyConcepts":["k"],"sections":[)" +
                                       kSection + "]}");
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->sections.at(0).page_end, 3u);
  // Errors carry the reader's position.
  EXPECT_EQ(outcome(read_document_outline("{\"summary\":1}")), "invalid type: integer `1`, expected a string at line 1 column 12");
}

TEST(OutlineReader, SectionsReadFromObjectsOrSixValuesAndRefuseNegativePages) {
  EXPECT_EQ(outcome(read_outline_sections("[" + kSection + R"(,["T",0,0,"s",[],[]]])")), "ok");
  EXPECT_TRUE(outcome(read_outline_sections(R"([["T",0,0,"s",[]]])")).starts_with("invalid length 5, expected struct OutlineSection with 6 elements"));
  EXPECT_TRUE(outcome(read_outline_sections(R"([{"title":"t","pageStart":-1,"pageEnd":0,"summary":"","learningObjectives":[],"keyConcepts":[]}])"))
                  .starts_with("invalid value: integer `-1`"));
  EXPECT_TRUE(outcome(read_outline_sections(R"([{"title":"t","pageStart":0,"pageEnd":0,"summary":"","learningObjectives":[],"keyConcepts":[],"note":1}])"))
                  .starts_with("unknown field `note`"));
}

TEST(PlannedGuideSections, WrittenInFixedOrderAndReadStrictly) {
  const std::vector<PlannedGuideSection> plan = {{3, "Cells", {"membranes", "organelles"}}, {7, "Tissues", {}}};
  const std::string text = write_planned_guide_sections(plan);
  EXPECT_EQ(text,
            R"([{"firstTopic":3,"title":"Cells","keyIdeas":["membranes","organelles"]},{"firstTopic":7,"title":"Tissues","keyIdeas":[]}])");
  auto back = read_planned_guide_sections(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, plan);
  EXPECT_EQ(write_planned_guide_sections({}), "[]");

  auto reordered = read_planned_guide_sections(R"([{"title":"T","firstTopic":0,"keyIdeas":[]}])");
  ASSERT_TRUE(reordered);
  EXPECT_EQ(write_planned_guide_sections(*reordered), R"([{"firstTopic":0,"title":"T","keyIdeas":[]}])");

  const std::pair<std::string, std::string> refused[] = {
      {R"({"firstTopic":0,"title":"T","keyIdeas":[]})", "invalid type: map, expected a sequence"},
      {R"([{"firstTopic":0,"title":"T","keyIdeas":[],"note":""}])",
       "unknown field `note`, expected one of `firstTopic`, `title`, `keyIdeas`"},
      {R"([{"firstTopic":0,"title":"T"}])", "missing field `keyIdeas`"},
      {R"([{"firstTopic":0,"firstTopic":0,"title":"T","keyIdeas":[]}])", "duplicate field `firstTopic`"},
      {R"([[0,"T",[]]])", "invalid type: sequence, expected struct PlannedGuideSection"},
      {R"([{"firstTopic":-1,"title":"T","keyIdeas":[]}])", "invalid value: integer `-1`"},
  };
  for (const auto& [input, expected] : refused) {
    SCOPED_TRACE(input);
    const std::string got = outcome(read_planned_guide_sections(input));
    EXPECT_TRUE(got.starts_with(expected)) << got;
  }
}

}  // namespace
}  // namespace tamrel
