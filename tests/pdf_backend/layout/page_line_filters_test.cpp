// Marker lines, baseline gaps and page render assets.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pdf_backend/layout/page_line_filters.h"

namespace tamrel::pdf {
namespace {

TextFragment sized(std::string text, double size) { return TextFragment{std::move(text), 0, 0, 10, size, size, {}}; }

PageTextLine line_of(std::vector<TextFragment> fragments, double baseline = 0) {
  return PageTextLine{std::move(fragments), 0, 10, baseline};
}

TEST(PageLineFilters, SplitsMarkerLinesFromContent) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    PageTextLine line;
    bool marker;
  };
  const std::vector<Case> cases = {
      {"a small page number", line_of({sized("12", 6)}), true},
      {"the same number at size 9", line_of({sized("12", 9)}), false},
      {"at exactly 0.85 × body size", line_of({sized("12", 8.5)}), true},
      {"a small digit beside a body word", line_of({sized("1", 6), sized("word", 10)}), false},
      {"four small characters", line_of({sized("abcd", 6)}), false},
      {"three small characters after trimming", line_of({sized("  abc ", 6)}), true},
      {"all blank fragments", line_of({sized("  ", 10), sized("", 12)}), true},
      {"no fragments", line_of({}), true},
      {"a size that is not a number", line_of({sized("1", kNaN)}), false},
  };
  std::vector<PageTextLine> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  const MarkerLineSplit split = split_marker_lines(lines, 10);
  std::size_t marker = 0;
  std::size_t content = 0;
  for (const Case& c : cases) {
    if (c.marker) {
      ASSERT_LT(marker, split.marker_lines.size()) << c.name;
      EXPECT_EQ(split.marker_lines[marker++].fragments.size(), c.line.fragments.size()) << c.name;
    } else {
      ASSERT_LT(content, split.content_lines.size()) << c.name;
      const PageTextLine& got = split.content_lines[content++];
      ASSERT_EQ(got.fragments.size(), c.line.fragments.size()) << c.name;
      for (std::size_t i = 0; i < got.fragments.size(); ++i) EXPECT_EQ(got.fragments[i].text, c.line.fragments[i].text);
    }
  }
  EXPECT_EQ(marker, split.marker_lines.size());
  EXPECT_EQ(content, split.content_lines.size());
}

TEST(PageLineFilters, KeepsGapsStrictlyBetweenHalfAndThreeTimesTheReference) {
  std::vector<PageTextLine> lines;
  double baseline = 1000;
  for (double gap : {5.0, 5.0001, 29.9999, 30.0}) {
    lines.push_back(line_of({}, baseline));
    baseline -= gap;
  }
  lines.push_back(line_of({}, baseline));
  const auto gaps = collect_baseline_gaps(lines, 10);
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_NEAR(gaps[0], 5.0001, 1e-9);
  EXPECT_NEAR(gaps[1], 29.9999, 1e-9);
  // A later line higher on the page gives a negative gap; NaN gives none.
  EXPECT_TRUE(collect_baseline_gaps({line_of({}, 100), line_of({}, 112)}, 10).empty());
  EXPECT_TRUE(collect_baseline_gaps({line_of({}, std::numeric_limits<double>::quiet_NaN()), line_of({}, 0)}, 10).empty());
  EXPECT_TRUE(collect_baseline_gaps({line_of({}, 100)}, 10).empty());
}

TEST(PageLineFilters, BuildsUnitRenderAssets) {
  std::vector<document_canonical::CanonicalAsset> assets(1);
  build_page_render_assets({{7, "documents/a/pages/page-000007.png", "ab", 1234},
                            {1234567, "p.png", "cd", std::numeric_limits<std::uint64_t>::max()}},
                           assets);
  ASSERT_EQ(assets.size(), 3u);
  EXPECT_EQ(assets[1].asset_id, "unit-render:000007");
  EXPECT_EQ(assets[1].role, document_canonical::CanonicalAssetRole::UnitRender);
  EXPECT_EQ(assets[1].source_unit_number, 7);
  EXPECT_EQ(assets[1].media_type, "image/png");
  EXPECT_EQ(assets[1].relative_path, "documents/a/pages/page-000007.png");
  EXPECT_EQ(assets[1].sha256, "ab");
  EXPECT_EQ(assets[1].byte_size, 1234);
  EXPECT_FALSE(assets[1].block_index.has_value());
  EXPECT_FALSE(assets[1].width.has_value());
  EXPECT_FALSE(assets[1].alt_text.has_value());
  EXPECT_EQ(assets[2].asset_id, "unit-render:1234567");
  EXPECT_EQ(assets[2].byte_size, std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace tamrel::pdf
