// The progress and card-browser queries: every field defaulted (the analytics and progress
// queries differing in their default range), any array up to the field count, given values
// replacing defaults unchanged, null refused for defaulted fields, the keys that belong to one
// query only, and the review log's cursor.
#include "ipc/records/progress_query_inputs.h"

#include <gtest/gtest.h>

#include <string>

#include "decode_input.h"
#include "record_shapes.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;

TEST(ProgressQueryInputs, EmptyQueriesTakeEveryDefault) {
  for (const char* empty : {"{}", "[]"}) {
    SCOPED_TRACE(empty);
    EXPECT_EQ(decode_input<AnalyticsQueryDto>(empty), AnalyticsQueryDto{});
    EXPECT_EQ(decode_input<AnalyticsQueryDto>(empty)->range, "7d");
    EXPECT_EQ(decode_input<ProgressQueryDto>(empty)->range, "30d");
    EXPECT_EQ(decode_input<ListTagsInput>(empty), ListTagsInput{});
    auto search = decode_input<SearchCardsInput>(empty);
    ASSERT_TRUE(search);
    EXPECT_EQ(*search, (SearchCardsInput{{}, "", {}, "all", "active", "all", "updated_desc", 100, 0}));
  }
}

TEST(ProgressQueryInputs, GivenValuesReplaceDefaultsUnchanged) {
  EXPECT_EQ(decode_input<SearchCardsInput>(R"([["d1","d2"],"q"])"),
            (SearchCardsInput{{"d1", "d2"}, "q", {}, "all", "active", "all", "updated_desc", 100, 0}));
  EXPECT_EQ(refusal_of<SearchCardsInput>(R"([[],"","[]","","","","",-5,-1])"),
            "invalid type: string \"[]\", expected a sequence");
  EXPECT_EQ(decode_input<SearchCardsInput>(R"([[],"",[],"","","","",-5,-1])"),
            (SearchCardsInput{{}, "", {}, "", "", "", "", -5, -1}));
  EXPECT_EQ(decode_input<SearchCardsInput>(R"({"limit":-5})")->limit, -5);
  EXPECT_EQ(decode_input<AnalyticsQueryDto>(R"({"range":"","highlightedSessionId":null})"),
            (AnalyticsQueryDto{.range = ""}));
  EXPECT_EQ(decode_input<AnalyticsQueryDto>(R"(["custom",[],[],"2024-01-01","2024-01-31","s"])"),
            (AnalyticsQueryDto{"custom", {}, {}, "2024-01-01", "2024-01-31", "s"}));
  EXPECT_EQ(decode_input<ProgressQueryDto>(R"(["90d",["s"]])"),
            (ProgressQueryDto{.range = "90d", .subject_ids = {"s"}}));
}

TEST(ProgressQueryInputs, RefusalsNameTheKeyTheTypeOrTheLength) {
  const struct {
    std::string refusal;
    std::string answer;
  } cases[] = {
      {refusal_of<SearchCardsInput>(R"({"limit":null})"), "invalid type: unit value, expected i64"},
      {refusal_of<SearchCardsInput>(R"({"offset":1.0})"), "invalid type: floating point `1.0`, expected i64"},
      {refusal_of<SearchCardsInput>(R"({"limit":9223372036854775808})"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {refusal_of<SearchCardsInput>(R"([[],"",[],"","","","",1,2,3])"),
       "invalid length 10, expected fewer elements in array"},
      {refusal_of<AnalyticsQueryDto>(R"({"deckIds":null})"), "invalid type: unit value, expected a sequence"},
      {refusal_of<AnalyticsQueryDto>(R"({"subjectIds":[]})"),
       "unknown field `subjectIds`, expected one of `range`, `deckIds`, `tagIds`, `customStartLocalDate`, "
       "`customEndLocalDate`, `highlightedSessionId`"},
      {refusal_of<ProgressQueryDto>(R"({"highlightedSessionId":"s"})"),
       "unknown field `highlightedSessionId`, expected one of `range`, `subjectIds`, `deckIds`, `tagIds`, "
       "`customStartLocalDate`, `customEndLocalDate`"},
      {refusal_of<ProgressQueryDto>(R"({"range":null})"), "invalid type: unit value, expected a string"},
      {refusal_of<ListTagsInput>(R"([[],1])"), "invalid length 2, expected fewer elements in array"},
      {refusal_of<ListTagsInput>(R"({"deckIds":["a",1]})"), "invalid type: integer `1`, expected a string"},
      {refusal_of<ReviewLogCursorDto>("{}"), "missing field `reviewedAt`"},
      {refusal_of<ReviewLogCursorDto>("[1,2]"), "invalid length 2, expected struct ReviewLogCursorDto with 3 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, c.answer);
  EXPECT_EQ(decode_input<ReviewLogCursorDto>(R"([1,-2,"r"])"), (ReviewLogCursorDto{1, -2, "r"}));

  testing::expect_wrong_kinds_refused<AnalyticsQueryDto>("AnalyticsQueryDto", "decoded", "decoded");
  testing::expect_wrong_kinds_refused<ProgressQueryDto>("ProgressQueryDto", "decoded", "decoded");
  testing::expect_wrong_kinds_refused<ListTagsInput>("ListTagsInput", "decoded", "decoded");
  testing::expect_wrong_kinds_refused<SearchCardsInput>("SearchCardsInput", "decoded", "decoded");
}

}  // namespace
}  // namespace tamrel
