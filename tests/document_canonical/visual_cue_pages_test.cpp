// Visual cue pages: caption lines and grids of separated words.
#include "document_canonical/visual_cue_pages.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tamrel::document_canonical {
namespace {

CueLine text_line(std::string text) { return CueLine{std::move(text), 0, 0, 100, 10}; }
CueLine box(double x, double y, double width, double height) { return CueLine{"w", x, y, width, height}; }

// A row of `count` words 10 wide, 20 apart, whose lower edge is `edge`.
std::vector<CueLine> row(double edge, int count) {
  std::vector<CueLine> lines;
  for (int i = 0; i < count; ++i) lines.push_back(box(20.0 * i, edge - 10, 10, 10));
  return lines;
}

std::vector<CueLine> rows(std::initializer_list<std::pair<double, int>> layout) {
  std::vector<CueLine> lines;
  for (const auto& [edge, count] : layout) {
    const auto more = row(edge, count);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

TEST(VisualCuePages, CaptionLines) {
  for (const std::string_view cue : {"Figure 3: growth", "\u2022 Table 12", "  Fig.7", "TABLE\u00a0\n 2", "* - Chart 1",
                                     "\u00b7\u2013Diagram 4b", "Tablet 1 is no Table: but Fig. 2"}) {
    SCOPED_TRACE(std::string(cue));
    if (cue.starts_with("Tablet")) {
      EXPECT_FALSE(page_has_visual_cue(std::vector<CueLine>{text_line(std::string(cue))}));
    } else {
      EXPECT_TRUE(page_has_visual_cue(std::vector<CueLine>{text_line(std::string(cue))}));
    }
  }
  for (const std::string_view plain :
       {"Figures show", "Figure: growth", "table 5", "See Figure 3", "Fig 7", "", "\xFF"}) {
    SCOPED_TRACE(std::string(plain));
    EXPECT_FALSE(page_has_visual_cue(std::vector<CueLine>{text_line(std::string(plain))}));
  }
}

TEST(VisualCuePages, GridsOfSeparatedSpans) {
  EXPECT_TRUE(page_has_visual_cue(rows({{100, 3}, {130, 3}})));
  EXPECT_FALSE(page_has_visual_cue(rows({{100, 3}})));
  EXPECT_FALSE(page_has_visual_cue(rows({{100, 2}, {130, 2}})));
  // Lower edges 2.0 apart share a row (one row of six); 2.1 apart do not (two rows of three).
  std::vector<CueLine> close = row(100, 3);
  for (CueLine line : row(102, 3)) {
    line.x += 1000;
    close.push_back(line);
  }
  close.push_back(box(0, 300, 10, 10));
  EXPECT_FALSE(page_has_visual_cue(close));
  std::vector<CueLine> apart = row(100, 3);
  for (CueLine line : row(102.1, 3)) apart.push_back(line);
  EXPECT_TRUE(page_has_visual_cue(apart));
  // Touching spans are separate; overlapping ones are not.
  EXPECT_TRUE(page_has_visual_cue(std::vector<CueLine>{box(0, 0, 10, 10), box(10, 0, 10, 10), box(20, 0, 10, 10),
                                                       box(0, 50, 10, 10), box(10, 50, 10, 10), box(20, 50, 10, 10)}));
  EXPECT_FALSE(page_has_visual_cue(std::vector<CueLine>{box(0, 0, 10, 10), box(5, 0, 10, 10), box(10, 0, 10, 10),
                                                        box(0, 50, 10, 10), box(10, 50, 10, 10), box(20, 50, 10, 10)}));
  // Lines without width or height are ignored.
  std::vector<CueLine> flat = rows({{100, 3}, {130, 2}});
  flat.push_back(box(500, 120, 0, 10));
  EXPECT_FALSE(page_has_visual_cue(flat));
}

TEST(VisualCuePages, NonFiniteCoordinatesNeitherCrashNorHang) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  std::vector<CueLine> lines = rows({{100, 3}});
  for (int i = 0; i < 200; ++i) {
    lines.push_back(box(i % 2 ? nan : -nan, 120, 10, 10));  // never at or after any end
    lines.push_back(box(-infinity, nan, 10, 10));           // no lower edge: no row
    lines.push_back(box(i, 140, infinity, 10));             // all end at infinity: one counts
    lines.push_back(box(nan, 160, nan, 10));                // no width: ignored
    lines.push_back(box(i, infinity, 10, 10));              // no finite lower edge: no row
  }
  EXPECT_FALSE(page_has_visual_cue(lines));
  // Spans that start where the last one ended count, also at infinity.
  for (int i = 0; i < 3; ++i) lines.push_back(box(infinity, 190, 10, 10));
  EXPECT_TRUE(page_has_visual_cue(lines));
  std::map<std::uint64_t, std::vector<CueLine>> pages{{1, lines}, {2, {box(nan, nan, nan, nan)}}};
  EXPECT_EQ(collect_visual_cue_pages(std::move(pages)), std::vector<std::uint64_t>{1});
}

TEST(VisualCuePages, CollectsAscendingPages) {
  std::map<std::uint64_t, std::vector<CueLine>> pages;
  pages[9] = {text_line("Table 1")};
  pages[2] = rows({{10, 4}, {40, 3}});
  pages[5] = {text_line("Nothing here")};
  EXPECT_EQ(collect_visual_cue_pages(std::move(pages)), (std::vector<std::uint64_t>{2, 9}));
}

}  // namespace
}  // namespace tamrel::document_canonical
