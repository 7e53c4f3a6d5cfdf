// The ruled-table helpers: merging rulings, distinct positions, cell text, regions, the element
// test, word pairs and the shadow-table test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pdf_backend/ruled_tables/ruling_helpers.h"

namespace tamrel::pdf {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TextFragment fragment(std::string text, double x, double y, double width = 20, double height = 10,
                      double font_size = 10) {
  return TextFragment{std::move(text), x, y, width, height, font_size, std::nullopt};
}

TEST(RulingHelpers, MergesRulingsWithinTheirTolerances) {
  struct Case {
    const char* name;
    std::vector<RulingSegment> input;
    std::vector<RulingSegment> expected;
  };
  const std::vector<Case> cases = {
      {"positions 1.4 apart, the second starting 1.4 after the first's end, merge",
       {{10.0, 0, 50}, {11.4, 51.4, 80}}, {{10.0, 0, 80}}},
      {"positions 1.6 apart stay apart", {{10.0, 0, 50}, {11.6, 20, 80}}, {{10.0, 0, 50}, {11.6, 20, 80}}},
      {"a gap above 1.5 along the line keeps two pieces", {{10, 0, 50}, {10, 51.6, 80}}, {{10, 0, 50}, {10, 51.6, 80}}},
      {"sorted by position then start before merging", {{20, 5, 9}, {10, 30, 40}, {10, 0, 31}},
       {{10, 0, 40}, {20, 5, 9}}},
      {"a contained piece keeps the longer end", {{10, 0, 100}, {10, 20, 30}}, {{10, 0, 100}}},
      {"non-finite values are dropped", {{kNaN, 0, 10}, {5, -kInfinity, 3}, {5, 0, kNaN}, {7, 1, 2}}, {{7, 1, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(merge_ruling_segments(c.input), c.expected) << c.name;
}

TEST(RulingHelpers, BoundedMergeGivesUpPastItsLimit) {
  const std::vector<RulingSegment> three = {{0, 0, 1}, {10, 0, 1}, {20, 0, 1}};
  EXPECT_FALSE(merge_ruling_segments_within(three, 2).has_value());
  EXPECT_EQ(merge_ruling_segments_within(three, 3).value(), merge_ruling_segments(three));
}

TEST(RulingHelpers, DistinctPositionsClusterWithinFourPoints) {
  auto positions = [](std::vector<double> values) {
    std::vector<RulingSegment> segments;
    for (double v : values) segments.push_back({v, 0, 1});
    return distinct_ruling_positions(segments);
  };
  EXPECT_EQ(positions({8.0, 0, 7.8, 3.9}), (std::vector<double>{0, 7.8}));
  EXPECT_EQ(positions({0, 4.0}), (std::vector<double>{0, 4.0}));
  EXPECT_EQ(positions({0, 3.9}), (std::vector<double>{0}));
  EXPECT_EQ(positions({}), (std::vector<double>{}));
  EXPECT_EQ(positions({kNaN, 2, -kNaN}), (std::vector<double>{2}));
}

TEST(RulingHelpers, JoinsCellTextInReadingOrder) {
  struct Case {
    const char* name;
    std::vector<TextFragment> fragments;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no fragments", {}, ""},
      {"a hyphen at a line end joins the lines", {fragment("ple", 0, 0), fragment("exam-", 0, 12)}, "exam-ple"},
      {"other lines join with a space", {fragment("two", 0, 0), fragment("one", 0, 12)}, "one two"},
      {"a line is sorted by x", {fragment("right", 50, 0), fragment("left", 0, 0.2)}, "left right"},
      {"touching fragments join without a space", {fragment("ab", 0, 0, 10), fragment("cd", 10, 0, 10)}, "abcd"},
      {"a gap above 0.2 × font size separates", {fragment("ab", 0, 0, 10), fragment("cd", 12.1, 0, 10)}, "ab cd"},
      {"a gap of exactly 0.2 × font size does not", {fragment("ab", 0, 0, 10), fragment("cd", 12, 0, 10)}, "abcd"},
      {"a font size below 1 counts as 1", {fragment("a", 0, 0, 1, 10, 0.1), fragment("b", 1.3, 0, 1, 10, 0.1)}, "a b"},
      {"blank fragments become single spaces", {fragment("a", 0, 0), fragment("  ", 30, 0), fragment("b", 60, 0)},
       "a b"},
      {"white space inside is collapsed", {fragment("  a \t b  ", 0, 0)}, "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_cell_text(c.fragments), c.expected) << c.name;
}

TEST(RulingHelpers, JoinsFragmentsWithNonFiniteCoordinatesWithoutFailing) {
  const std::vector<TextFragment> fragments = {fragment("b", kNaN, kNaN), fragment("a", 0, kInfinity),
                                               fragment("c", -kInfinity, 0)};
  const std::string text = join_cell_text(fragments);
  for (const char* word : {"a", "b", "c"}) EXPECT_NE(text.find(word), std::string::npos) << text;
}

TEST(RulingHelpers, CellRegionSpansItsFragments) {
  const auto region = cell_region_from_spans(std::vector{fragment("one", 10, 20, 30, 10), fragment("two", 50, 5, 10, 8)});
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->text, "one two");
  EXPECT_EQ(region->box, (PdfBox{10, 5, 50, 25}));
  EXPECT_FALSE(cell_region_from_spans(std::vector{fragment("   ", 0, 0)}).has_value());
}

TEST(RulingHelpers, ElementLiesInRegionByCentreOrTableOverlap) {
  const PdfBox table{0, 0, 100, 100};
  auto element = [](PdfElementKind kind, PdfBox box, std::uint32_t page = 0) {
    PdfElement e;
    e.kind = kind;
    e.box = box;
    e.page_index = page;
    return e;
  };
  struct Case {
    const char* name;
    PdfElement element;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"a paragraph centred inside", element(PdfElementKind::paragraph, {40, 40, 20, 20}), true},
      {"a centre on the edge counts", element(PdfElementKind::paragraph, {90, 90, 20, 20}), true},
      {"a paragraph centred just outside, mostly overlapping", element(PdfElementKind::paragraph, {-60, 0, 119.8, 100}),
       false},
      {"an image never", element(PdfElementKind::image, {40, 40, 20, 20}), false},
      {"another page never", element(PdfElementKind::paragraph, {40, 40, 20, 20}, 1), false},
      {"a table covering half the box, centred outside", element(PdfElementKind::table, {50, 0, 100, 100}), true},
      {"a table covering less than half, centred outside", element(PdfElementKind::table, {51, 0, 100, 100}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(element_lies_in_region(c.element, table, 0), c.expected) << c.name;
}

TEST(RulingHelpers, WordPairsAreLowerCasedRunsOfLettersAndDigits) {
  WordBigramSet pairs;
  collect_word_bigrams("Größe 12kg, ÉTÉ! x²", pairs);
  EXPECT_EQ(pairs, (WordBigramSet{{"größe", "12kg"}, {"12kg", "été"}, {"été", "x²"}}));
  WordBigramSet none;
  collect_word_bigrams("single", none);
  collect_word_bigrams("", none);
  EXPECT_TRUE(none.empty());
}

TEST(RulingHelpers, NormalizesWhiteSpace) {
  EXPECT_EQ(normalize_whitespace("  a\u00A0\u00A0b\n\tc  "), "a b c");
  EXPECT_EQ(normalize_whitespace(" \u3000 "), "");
}

TEST(RulingHelpers, ShadowTableNeedsLongCellsFoundInThePageText) {
  // Ten long cells of 25 characters each, two per row: 250 characters.
  auto cell = [](int i) { return "long table cell number " + std::to_string(i) + "!"; };
  std::string table;
  for (int i = 0; i < 10; ++i) table += (i == 0 ? "" : (i % 2 == 0 ? "\n" : " | ")) + cell(i);
  auto page_without = [&](std::initializer_list<int> missing) {
    std::string page = "intro";
    for (int i = 0; i < 10; ++i) {
      if (std::find(missing.begin(), missing.end(), i) == missing.end()) page += " " + cell(i);
    }
    return page;
  };
  EXPECT_TRUE(table_text_shadows_page_text(table, page_without({})));
  // 225 of 250 found is exactly 90 %; 200 of 250 is not enough.
  EXPECT_TRUE(table_text_shadows_page_text(table, page_without({3})));
  EXPECT_FALSE(table_text_shadows_page_text(table, page_without({3, 4})));
  EXPECT_FALSE(table_text_shadows_page_text(table, "unrelated text"));
  // More than 199 characters must be found: two long cells are too few.
  EXPECT_FALSE(table_text_shadows_page_text(cell(1) + " | " + cell(2), page_without({})));
  // Short cells holding more than half of the characters (252 of 502).
  std::string mostly_short = table;
  for (int i = 0; i < 84; ++i) mostly_short += " | abc";
  EXPECT_FALSE(table_text_shadows_page_text(mostly_short, page_without({})));
  EXPECT_FALSE(table_text_shadows_page_text("", page_without({})));
}

}  // namespace
}  // namespace tamrel::pdf
