// Putting rebuilt ruled tables into a document's element list: coverage, consumption, orphan
// text, insertion order, the events, the work bounds and cancellation between pages.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "diagnostic_log_capture.h"
#include "pdf_backend/ruled_tables/ruled_table_replacement.h"

namespace tamrel::pdf {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct FakePage {
  std::vector<PageLineSegment> segments;
  std::vector<TextFragment> fragments;
  bool segments_fail = false;
};

// A document whose pages answer fixed geometry, counting the pages asked for.
struct FakeDocument {
  std::map<std::uint32_t, FakePage> pages;
  int segment_requests = 0;

  PageGeometrySource source() {
    PageGeometrySource s;
    s.segments = [this](std::uint32_t page, std::size_t limit) -> std::expected<PageSegments, std::string> {
      ++segment_requests;
      const FakePage& p = pages[page];
      if (p.segments_fail) return std::unexpected(std::string("broken page"));
      PageSegments out;
      for (const PageLineSegment& segment : p.segments) {
        if (out.segments.size() == limit) {
          out.over_limit = true;
          break;
        }
        out.segments.push_back(segment);
        if (segment.orientation == SegmentOrientation::horizontal) ++out.horizontal;
        if (segment.orientation == SegmentOrientation::vertical) ++out.vertical;
      }
      return out;
    };
    s.fragments = [this](std::uint32_t page) -> std::expected<std::vector<TextFragment>, std::string> {
      return pages[page].fragments;
    };
    return s;
  }
};

TextFragment centred(std::string text, double cx, double cy, double height = 8) {
  return TextFragment{std::move(text), cx - 20, cy - height / 2, 40, height, 8, std::nullopt};
}

// Draws a 3 × 3 lattice with its bottom-left corner at (x, y), cells 50 × 20, and its texts.
void draw_table(FakePage& page, double x, double y, const Rows& rows) {
  for (int i = 0; i <= 3; ++i) {
    page.segments.push_back({x, y + 20.0 * i, x + 150, y + 20.0 * i, 1, SegmentOrientation::horizontal});
    page.segments.push_back({x + 50.0 * i, y, x + 50.0 * i, y + 60, 1, SegmentOrientation::vertical});
  }
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (!rows[r][c].empty()) {
        page.fragments.push_back(centred(rows[r][c], x + 25 + 50.0 * c, y + 50 - 20.0 * r));
      }
    }
  }
}

PdfElement element(PdfElementKind kind, std::uint32_t page, PdfBox box, std::string text) {
  PdfElement e;
  e.kind = kind;
  e.page_index = page;
  e.box = box;
  e.text = std::move(text);
  e.confidence = 0.5;
  return e;
}

// Five cells of two words (five word pairs) and four of one word.
const Rows kFruit = {{"red apple", "green pear", "ripe plum"}, {"dark cherry", "sour lime", "fig"}, {"kiwi", "date", "melon"}};
const std::string kAllPairs = "red apple green pear ripe plum dark cherry sour lime fig kiwi date melon";

std::vector<std::string> texts_of(const std::vector<PdfElement>& elements) {
  std::vector<std::string> texts;
  for (const PdfElement& e : elements) texts.push_back(pdf_element_text(e));
  return texts;
}

const std::string kFruitTable = "red apple | green pear | ripe plum\ndark cherry | sour lime | fig\nkiwi | date | melon";

TEST(RuledTableReplacement, ReplacesTheElementsATableCovers) {
  FakeDocument document;
  draw_table(document.pages[0], 0, 0, kFruit);
  PdfElement covered = element(PdfElementKind::paragraph, 0, {0, 0, 150, 60}, kAllPairs);
  covered.heading_path = {"Chapter", "Fruit"};
  covered.parent_heading = "Fruit";
  covered.font_size = 9;
  covered.bold = true;
  const std::vector<PdfElement> elements = {element(PdfElementKind::title, 0, {0, 100, 150, 20}, "Fruit"), covered,
                                            element(PdfElementKind::image, 0, {60, 20, 30, 20}, "")};
  const testing::DiagnosticLogCapture capture;
  const auto result = rebuild_ruled_tables(document.source(), 1, elements);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0], elements[0]);
  const PdfElement& table = result[1];
  EXPECT_EQ(table.kind, PdfElementKind::table);
  EXPECT_EQ(table.rows, kFruit);
  EXPECT_EQ(table.box, (PdfBox{0, 0, 150, 60}));
  EXPECT_EQ(table.confidence, 1.0);
  EXPECT_EQ(table.heading_path, covered.heading_path);
  EXPECT_EQ(table.parent_heading, covered.parent_heading);
  EXPECT_FALSE(table.font_size.has_value());
  EXPECT_FALSE(table.bold);
  // An image inside the table stays where it was.
  EXPECT_EQ(result[2], elements[2]);
  const auto events = capture.events("pdf_ruled_tables_rebuilt");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(*events[0].find("message"), json::Value("tables=1"));
}

TEST(RuledTableReplacement, CoverageOfSixTenthsReplacesAndLessDoesNot) {
  struct Case {
    const char* name;
    std::string covered_text;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"every pair", kAllPairs, true},
      {"three of five pairs", "red apple green pear ripe plum", true},
      {"two of five pairs", "red apple green pear", false},
  };
  for (const Case& c : cases) {
    FakeDocument document;
    draw_table(document.pages[0], 0, 0, kFruit);
    const std::vector<PdfElement> elements = {element(PdfElementKind::paragraph, 0, {0, 0, 150, 60}, c.covered_text)};
    const auto result = rebuild_ruled_tables(document.source(), 1, elements);
    ASSERT_EQ(result.size(), 1u) << c.name;
    EXPECT_EQ(result[0].kind, c.replaced ? PdfElementKind::table : PdfElementKind::paragraph) << c.name;
  }
}

TEST(RuledTableReplacement, TablesThatReplaceNothingAreDropped) {
  struct Case {
    const char* name;
    Rows rows;
    std::vector<PdfElement> elements;
  };
  const Rows single_words = {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}};
  const std::vector<Case> cases = {
      {"a grid over an image only", kFruit, {element(PdfElementKind::image, 0, {0, 0, 150, 60}, kAllPairs)}},
      {"single-word cells have no word pairs", single_words,
       {element(PdfElementKind::paragraph, 0, {0, 0, 150, 60}, "a b c d e f g h i")}},
      {"a paragraph centred just outside", kFruit,
       {element(PdfElementKind::paragraph, 0, {-100, 0, 199.8, 60}, kAllPairs)}},
      {"elements of another page", kFruit, {element(PdfElementKind::paragraph, 1, {0, 0, 150, 60}, kAllPairs)}},
  };
  for (const Case& c : cases) {
    FakeDocument document;
    draw_table(document.pages[0], 0, 0, c.rows);
    const testing::DiagnosticLogCapture capture;
    EXPECT_EQ(rebuild_ruled_tables(document.source(), 2, c.elements), c.elements) << c.name;
    EXPECT_TRUE(capture.events("pdf_ruled_tables_rebuilt").empty()) << c.name;
  }
}

TEST(RuledTableReplacement, ADocumentWithoutALatticeIsUnchanged) {
  FakeDocument document;
  document.pages[0].segments = {{0, 0, 100, 0, 1, SegmentOrientation::horizontal},
                                {0, 0, 0, 100, 1, SegmentOrientation::vertical},
                                {0, 50, 100, 50, 1, SegmentOrientation::horizontal}};
  document.pages[0].fragments = {centred("words here", 25, 25)};
  document.pages[1].segments_fail = true;
  const std::vector<PdfElement> elements = {element(PdfElementKind::paragraph, 0, {0, 0, 100, 100}, "words here")};
  const testing::DiagnosticLogCapture capture;
  EXPECT_EQ(rebuild_ruled_tables(document.source(), 2, elements), elements);
  EXPECT_TRUE(capture.events("pdf_ruled_tables_rebuilt").empty());
}

TEST(RuledTableReplacement, ATableElementCoveringHalfIsReplacedAndItsOrphanTextReturns) {
  FakeDocument document;
  FakePage& page = document.pages[0];
  draw_table(page, 0, 0, kFruit);
  // The native table element reaches 100 points below the rebuilt table; its centre lies outside,
  // but it covers the whole table. Text below the table in no other element comes back as
  // paragraphs: two lines 12 points apart form one, a line 30 points lower another.
  page.fragments.push_back(centred("first line", 30, -20));
  page.fragments.push_back(centred("second", 30, -32));
  page.fragments.push_back(centred("far below", 30, -62));
  page.fragments.push_back(centred("kept caption", 30, -90));
  PdfElement native_table = element(PdfElementKind::table, 0, {0, -100, 150, 160}, "");
  native_table.rows = {{"red apple green pear ripe plum"}, {"dark cherry sour lime fig"}, {"first line second"}};
  const std::vector<PdfElement> elements = {native_table,
                                            element(PdfElementKind::paragraph, 0, {0, -95, 150, 10}, "kept caption")};
  const auto result = rebuild_ruled_tables(document.source(), 1, elements);
  ASSERT_EQ(result.size(), 4u);
  EXPECT_EQ(result[0].kind, PdfElementKind::table);
  EXPECT_EQ(result[0].rows, kFruit);
  EXPECT_EQ(result[1].kind, PdfElementKind::paragraph);
  EXPECT_EQ(result[1].text, "first line second");
  EXPECT_EQ(result[1].box, (PdfBox{10, -36, 40, 20}));
  EXPECT_EQ(result[1].confidence, 1.0);
  EXPECT_EQ(result[2].text, "far below");
  EXPECT_EQ(result[3], elements[1]);
}

TEST(RuledTableReplacement, TablesOfAPageGoInTogetherUpperFirst) {
  FakeDocument document;
  draw_table(document.pages[0], 0, 0, kFruit);
  draw_table(document.pages[0], 0, 200, kFruit);
  draw_table(document.pages[1], 0, 0, kFruit);
  const std::vector<PdfElement> elements = {
      element(PdfElementKind::title, 0, {0, 300, 150, 20}, "Title"),
      element(PdfElementKind::paragraph, 0, {0, 0, 150, 60}, kAllPairs + " lower"),
      element(PdfElementKind::paragraph, 0, {0, 100, 150, 20}, "between"),
      element(PdfElementKind::paragraph, 0, {0, 200, 150, 60}, kAllPairs + " upper"),
      element(PdfElementKind::paragraph, 1, {0, 0, 150, 60}, kAllPairs),
  };
  const testing::DiagnosticLogCapture capture;
  const auto result = rebuild_ruled_tables(document.source(), 2, elements);
  ASSERT_EQ(result.size(), 5u);
  EXPECT_EQ(texts_of({result[0]}), (std::vector<std::string>{"Title"}));
  EXPECT_EQ(result[1].box.y, 200);
  EXPECT_EQ(result[2].box.y, 0);
  EXPECT_EQ(result[2].page_index, 0u);
  EXPECT_EQ(result[3].text, "between");
  EXPECT_EQ(result[4].kind, PdfElementKind::table);
  EXPECT_EQ(result[4].page_index, 1u);
  const auto events = capture.events("pdf_ruled_tables_rebuilt");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(*events[0].find("message"), json::Value("tables=3"));
  EXPECT_EQ(*events[0].find("target"), json::Value("tamrel.app"));
}

TEST(RuledTableReplacement, PagesOverABoundAreSkippedWithOneEvent) {
  FakeDocument document;
  draw_table(document.pages[0], 0, 0, kFruit);
  const std::vector<PdfElement> elements = {element(PdfElementKind::paragraph, 0, {0, 0, 150, 60}, kAllPairs)};
  const testing::DiagnosticLogCapture capture;
  RuledTableLimits limits;
  limits.rulings = 3;
  EXPECT_EQ(rebuild_ruled_tables(document.source(), 1, elements, {}, limits), elements);
  const auto skipped = capture.events("pdf_ruled_tables_page_skipped");
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(*skipped[0].find("message"), json::Value("page=1 limit=rulings"));

  limits = {};
  limits.segments = 5;
  EXPECT_EQ(find_page_ruled_tables(document.source(), 0, limits).skipped_limit, kSegmentsLimitName);
}

TEST(RuledTableReplacement, CancellationStopsBetweenPages) {
  FakeDocument document;
  draw_table(document.pages[0], 0, 0, kFruit);
  draw_table(document.pages[1], 0, 0, kFruit);
  const std::vector<PdfElement> elements = {element(PdfElementKind::paragraph, 0, {0, 0, 150, 60}, kAllPairs),
                                            element(PdfElementKind::paragraph, 1, {0, 0, 150, 60}, kAllPairs)};
  int asked = 0;
  const auto result = rebuild_ruled_tables(document.source(), 2, elements, [&asked] { return ++asked > 1; });
  EXPECT_EQ(document.segment_requests, 1);
  EXPECT_EQ(result[0].kind, PdfElementKind::table);
  EXPECT_EQ(result[1], elements[1]);
}

}  // namespace
}  // namespace tamrel::pdf
