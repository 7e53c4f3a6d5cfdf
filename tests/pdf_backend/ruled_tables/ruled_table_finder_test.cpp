// Rebuilding ruled tables from a page's segments and fragments: grids, merged cells, bands,
// acceptance, placement on boundaries and hostile numbers.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pdf_backend/ruled_tables/ruled_table_finder.h"

namespace tamrel::pdf {
namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

PageLineSegment horizontal(double y, double x1, double x2) {
  return {x1, y, x2, y, 1, SegmentOrientation::horizontal};
}
PageLineSegment vertical(double x, double y1, double y2) { return {x, y1, x, y2, 1, SegmentOrientation::vertical}; }

// A fragment centred at (cx, cy).
TextFragment centred(std::string text, double cx, double cy) {
  return TextFragment{std::move(text), cx - 8, cy - 4, 16, 8, 8, std::nullopt};
}

// A lattice with columns at `xs` and rows at `ys` (ascending), every wall drawn.
struct Lattice {
  std::vector<double> xs;
  std::vector<double> ys;
  std::vector<PageLineSegment> segments;
  std::vector<TextFragment> fragments;

  Lattice(std::vector<double> columns, std::vector<double> rows, bool draw_walls = true)
      : xs(std::move(columns)), ys(std::move(rows)) {
    if (!draw_walls) return;
    for (double y : ys) segments.push_back(horizontal(y, xs.front(), xs.back()));
    for (double x : xs) segments.push_back(vertical(x, ys.front(), ys.back()));
  }
  // Text in the cell at row r (0 = top) and column c.
  Lattice& text(std::size_t r, std::size_t c, std::string value) {
    const std::size_t top = ys.size() - 1 - r;
    fragments.push_back(centred(std::move(value), (xs[c] + xs[c + 1]) / 2, (ys[top] + ys[top - 1]) / 2));
    return *this;
  }
  Lattice& fill(const Rows& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        if (!rows[r][c].empty()) text(r, c, rows[r][c]);
      }
    }
    return *this;
  }
  [[nodiscard]] std::vector<RuledTable> tables() const { return find_ruled_tables(segments, fragments); }
};

const Rows kNine = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}};

TEST(RuledTables, RebuildsAFullyRuledGrid) {
  const auto tables = Lattice({0, 50, 100, 150}, {0, 20, 40, 60}).fill(kNine).tables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].rows, kNine);
  EXPECT_EQ(tables[0].box, (PdfBox{0, 0, 150, 60}));
}

TEST(RuledTables, NeedsEightFilledCellsAndEnoughRowsAndColumns) {
  struct Case {
    const char* name;
    Rows rows;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"8 of 9 cells filled", {{"a1", "b1", "c1"}, {"a2", "", "c2"}, {"a3", "b3", "c3"}}, true},
      {"7 of 9 cells filled", {{"a1", "b1", ""}, {"a2", "", "c2"}, {"a3", "b3", "c3"}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lattice({0, 50, 100, 150}, {0, 20, 40, 60}).fill(c.rows).tables().size(), c.accepted ? 1u : 0u) << c.name;
  }
  // Text in one column only: fewer than two kept columns.
  Lattice one_column({0, 50, 100}, {0, 20, 40, 60, 80, 100, 120, 140, 160});
  for (std::size_t r = 0; r < 8; ++r) one_column.text(r, 0, "x" + std::to_string(r));
  EXPECT_TRUE(one_column.tables().empty());
}

TEST(RuledTables, PagesWithoutALatticeGiveNothing) {
  std::vector<PageLineSegment> diagonal;
  for (int i = 0; i < 6; ++i) diagonal.push_back({0.0 + i, 0, 100.0 + i, 100, 1, SegmentOrientation::diagonal});
  EXPECT_TRUE(find_ruled_tables(diagonal, Lattice({0, 50, 100, 150}, {0, 20, 40, 60}).fill(kNine).fragments).empty());
  // Two row boundaries only.
  EXPECT_TRUE(Lattice({0, 50, 100, 150}, {0, 20}).fill({{"a", "b", "c"}}).tables().empty());
  EXPECT_TRUE(find_ruled_tables({}, {}).empty());
}

TEST(RuledTables, RulingsFourPointsApartAreTwoBoundaries) {
  // A second top ruling 3.9 above the top falls together with it; 4.0 above it adds an empty
  // top row, which the rows leave out and the box keeps.
  for (const auto& [gap, height] : {std::pair{3.9, 60.0}, std::pair{4.0, 64.0}}) {
    Lattice lattice({0, 50, 100, 150}, {0, 20, 40, 60, 60 + gap});
    lattice.fill({{}, kNine[0], kNine[1], kNine[2]});
    const auto tables = lattice.tables();
    ASSERT_EQ(tables.size(), 1u) << gap;
    EXPECT_EQ(tables[0].rows, kNine) << gap;
    EXPECT_DOUBLE_EQ(tables[0].box.height, height) << gap;
  }
}

TEST(RuledTables, AVerticalStoppingShortCrossesWithinOnePointFive) {
  // The grid's top ruling reaches x = 300; a stray vertical at x = 300 starts above it. When it
  // crosses, it adds a fourth column whose text joins the table; otherwise that text lies outside.
  for (const auto& [shortfall, joins] : {std::pair{1.5, true}, std::pair{1.6, false}}) {
    Lattice lattice({0, 50, 100, 150}, {0, 20, 40, 60});
    lattice.fill(kNine);
    lattice.segments[3] = horizontal(60, 0, 300);
    lattice.segments.push_back(vertical(300, 60 + shortfall, 100));
    lattice.fragments.push_back(centred("extra", 200, 30));
    const auto tables = lattice.tables();
    ASSERT_EQ(tables.size(), 1u) << shortfall;
    if (joins) {
      // The new column has no horizontal walls of its own, so its three cells are one region
      // whose text sits in its top cell.
      EXPECT_EQ(tables[0].rows, (Rows{{"a1", "b1", "c1", "extra"}, {"a2", "b2", "c2", ""}, {"a3", "b3", "c3", ""}}));
    } else {
      EXPECT_EQ(tables[0].rows, kNine);
    }
  }
}

TEST(RuledTables, AFullWidthRowSplitsTheLatticeAndBelongsToNoTable) {
  // 4 × 4 cells; the second row from the top has no inner walls.
  Lattice lattice({0, 50, 100, 150, 200}, {0, 20, 40, 60, 80}, false);
  for (double y : lattice.ys) lattice.segments.push_back(horizontal(y, 0, 200));
  for (double x : {0.0, 200.0}) lattice.segments.push_back(vertical(x, 0, 80));
  for (double x : {50.0, 100.0, 150.0}) {
    lattice.segments.push_back(vertical(x, 60, 80));
    lattice.segments.push_back(vertical(x, 0, 40));
  }
  lattice.fill({{"h1", "h2", "h3", "h4"}, {"spanning heading"}, {"a", "b", "c", "d"}, {"e", "f", "g", "h"}});
  const auto tables = lattice.tables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].rows, (Rows{{"a", "b", "c", "d"}, {"e", "f", "g", "h"}}));
  EXPECT_EQ(tables[0].box, (PdfBox{0, 0, 200, 40}));
}

TEST(RuledTables, AMergedCellHoldsItsTextInItsLeftColumn) {
  // The top row's first two cells are one: no wall at x = 50 in that row. Its text, drawn in the
  // right half, belongs to the merged region's first cell.
  auto merged_lattice = [] {
    Lattice lattice({0, 50, 100, 150}, {0, 20, 40, 60, 80}, false);
    for (double y : lattice.ys) lattice.segments.push_back(horizontal(y, 0, 150));
    for (double x : {0.0, 100.0, 150.0}) lattice.segments.push_back(vertical(x, 0, 80));
    lattice.segments.push_back(vertical(50, 0, 60));
    lattice.text(0, 1, "merged").text(0, 2, "c");
    return lattice;
  };
  Lattice with_middle = merged_lattice();
  with_middle.fill({{}, {"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
  auto tables = with_middle.tables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].rows, (Rows{{"merged", "", "c"}, {"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}));

  // Without text in the middle column elsewhere, that column is cut.
  Lattice without_middle = merged_lattice();
  without_middle.fill({{}, {"a", "", "c"}, {"d", "", "f"}, {"g", "", "i"}});
  tables = without_middle.tables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].rows, (Rows{{"merged", "c"}, {"a", "c"}, {"d", "f"}, {"g", "i"}}));
}

TEST(RuledTables, AFragmentOnABoundaryGoesRightOrDown) {
  Lattice lattice({0, 50, 100, 150}, {0, 20, 40, 60});
  lattice.fill({{"a1", "b1", "c1"}, {"a2", "", "c2"}, {"", "b3", "c3"}});
  lattice.fragments.push_back(centred("right", 50, 30));  // on x = 50, in the middle row
  lattice.fragments.push_back(centred("down", 25, 20));   // on y = 20, in the first column
  const auto tables = lattice.tables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].rows, (Rows{{"a1", "b1", "c1"}, {"a2", "right", "c2"}, {"down", "b3", "c3"}}));
}

TEST(RuledTables, NonFiniteNumbersAreDroppedWithoutHarm) {
  Lattice lattice({0, 50, 100, 150}, {0, 20, 40, 60});
  lattice.fill(kNine);
  lattice.segments.push_back({kNaN, 10, 200, 10, 1, SegmentOrientation::horizontal});
  lattice.segments.push_back({75, -kInfinity, 75, kInfinity, 1, SegmentOrientation::vertical});
  lattice.segments.push_back({kNaN, kNaN, kNaN, kNaN, 1, SegmentOrientation::vertical});
  lattice.fragments.push_back(TextFragment{"nan", kNaN, kNaN, 10, 10, 10, std::nullopt});
  lattice.fragments.push_back(TextFragment{"inf", kInfinity, 30, 10, 10, kInfinity, std::nullopt});
  const auto tables = lattice.tables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].rows, kNine);
}

TEST(RuledTables, BoundsRefuseOversizedPages) {
  Lattice lattice({0, 50, 100, 150}, {0, 20, 40, 60});
  lattice.fill(kNine);
  EXPECT_EQ(find_ruled_tables_within(lattice.segments, lattice.fragments, {}).value(), lattice.tables());
  struct Case {
    RuledTableLimits limits;
    std::string_view name;
  };
  for (const Case& c : {Case{{7, 2048, 65536, 100000}, kSegmentsLimitName},
                        Case{{200000, 3, 65536, 100000}, kRulingsLimitName},
                        Case{{200000, 2048, 8, 100000}, kCellsLimitName},
                        Case{{200000, 2048, 65536, 8}, kFragmentsLimitName}}) {
    const auto outcome = find_ruled_tables_within(lattice.segments, lattice.fragments, c.limits);
    ASSERT_FALSE(outcome.has_value()) << c.name;
    EXPECT_EQ(outcome.error(), c.name);
  }
}

}  // namespace
}  // namespace tamrel::pdf
