#include "pdf_backend/page_utilities.h"

#include <gtest/gtest.h>

#include <limits>

#include "document_annotations/pdf_text_wrap.h"
#include "pdf_backend/ruled_tables/ruling_helpers.h"

namespace tamrel::pdf {
namespace {

TEST(SmallPageUtilities, ByteRangesFollowTheHeaderRules) {
  using K = ByteRange::Kind;
  constexpr std::uint64_t kTenMiB = 10 * 1024 * 1024;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::optional<std::string_view> header;
    std::uint64_t length;
    ByteRange expected;
  };
  const ByteRange none{K::unsatisfiable, 0, 0};
  const std::vector<Case> cases = {
      {std::nullopt, 100, {K::whole, 0, 0}},
      {"bytes=0-", kTenMiB, {K::range, 0, 2097151}},
      {"bytes=-500", 100, {K::range, 0, 99}},
      {"bytes=-10", 100, {K::range, 90, 99}},
      {" bytes=+5-+9 ", 100, {K::range, 5, 9}},
      {"bytes=5-500", 100, {K::range, 5, 99}},
      {"bytes=0-1,5-6", 100, none},
      {"bytes=100-", 100, none},
      {"bytes=5", 100, none},
      {"bytes=0-", 0, none},
      {"bytes=-0", 100, none},
      {"bytes=-", 100, none},
      {"bytes=9-5", 100, none},
      {"bytes=+-5", 100, none},
      {"bytes=5-x", 100, none},
      {"bytes=99999999999999999999-", kMax, none},
      {"items=0-5", 100, none},
      {"bytes=", 100, none},
      {"bytes=18446744073709551614-", kMax, {K::range, kMax - 1, kMax - 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_byte_range(c.header, c.length), c.expected) << c.header.value_or("(none)") << " / " << c.length;
  }
}

TEST(SmallPageUtilities, NoteBoxesFollowTheWrappedLineCount) {
  // 196 points at size 10 hold 35 characters a line; 80 characters of words wrap to 3 lines.
  const std::string three_lines = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";
  ASSERT_EQ(wrap_pdf_text_lines(three_lines, 196, 10).size(), 3u);
  EXPECT_EQ(text_note_box({10, 20, 200, 10, three_lines, std::nullopt}), (TextNoteBox{10, 20, 200, 43}));
  // With a topic the text is narrower and the band taller.
  const auto topic_box = text_note_box({0, 0, 200, 10, "short", std::string("Topic")});
  EXPECT_DOUBLE_EQ(topic_box.height, 10 * 1 * 1.3 + 16);
  EXPECT_DOUBLE_EQ(text_note_box({0, 0, 200, 10, "", std::nullopt}).height, 17);

  // Tabs count as spaces between words; hard breaks stay, an empty line included.
  EXPECT_EQ(wrap_pdf_text_lines("a\tb\n\nc", 1000, 10), (std::vector<std::string>{"a b", "", "c"}));
  EXPECT_EQ(wrap_pdf_text_lines("abcdefgh", 11, 10), (std::vector<std::string>{"ab", "cd", "ef", "gh"}));
  EXPECT_EQ(wrap_pdf_text_lines("\u00e9\u00e9\u00e9", 0, 10).size(), 3u);  // at least one character a line
}

TEST(SmallPageUtilities, RulingAndCellHelpersKeepTheirEdgeCases) {
  const std::vector<RulingSegment> close = {{10.0, 0, 100}, {11.4, 101.4, 200}};
  EXPECT_EQ(merge_ruling_segments(close).size(), 1u);
  const std::vector<RulingSegment> apart = {{10.0, 0, 100}, {11.6, 101.4, 200}};
  EXPECT_EQ(merge_ruling_segments(apart).size(), 2u);
  const std::vector<RulingSegment> positions = {{0, 0, 1}, {3.9, 0, 1}, {7.8, 0, 1}, {8.0, 0, 1}};
  EXPECT_EQ(distinct_ruling_positions(positions), (std::vector<double>{0, 7.8}));
}

}  // namespace
}  // namespace tamrel::pdf
