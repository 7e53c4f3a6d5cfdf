// Semantic source windows: sections, pieces, partitions and their markup, and a seeded property
// test over random chunk lists and budgets.
#include "document_canonical/semantic_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "document_canonical/semantic_checks.h"
#include "document_canonical/unicode_text.h"

namespace tamrel::document_canonical {
namespace {

SemanticChunkSource chunk(std::uint64_t index, std::string full_text, std::vector<std::int64_t> units,
                          std::vector<std::string> types = {}, std::optional<std::string> heading = std::nullopt,
                          std::uint64_t token_estimate = 0, std::vector<std::string> assets = {}) {
  SemanticChunkSource c;
  c.chunk_index = index;
  c.text = full_text;
  c.full_text = std::move(full_text);
  c.source_locator =
      SourceLocator{SourceUnitKind::Page, std::move(units), std::nullopt, std::move(assets), std::nullopt};
  c.element_types = std::move(types);
  c.heading_context = std::move(heading);
  c.token_estimate = token_estimate;
  return c;
}

SourceWindowBudget budget_with(std::uint64_t partition_max_tokens, std::uint64_t overlap_tokens = 300) {
  SourceWindowBudget budget = SourceWindowBudget::standard();
  budget.partition_max_tokens = partition_max_tokens;
  budget.overlap_tokens = overlap_tokens;
  return budget;
}

std::vector<std::pair<std::int64_t, std::int64_t>> chunk_ranges(const std::vector<SemanticSourceWindow>& windows) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  for (const auto& w : windows) ranges.emplace_back(w.first_chunk_index, w.last_chunk_index);
  return ranges;
}

TEST(SemanticWindows, BudgetSets) {
  EXPECT_EQ(SourceWindowBudget::standard(), (SourceWindowBudget{16000, 24000, 24, 32, 6000, 12, 300}));
  EXPECT_EQ(SourceWindowBudget::large(), (SourceWindowBudget{32000, 48000, 40, 60, 14000, 24, 400}));
}

TEST(SemanticWindows, TwoChunksMakeOneWindow) {
  const std::vector<SemanticChunkSource> chunks = {
      chunk(0, "Cells divide.", {1}, {"paragraph"}, "Cells > Membranes", 3),
      chunk(1, " Membranes & \"walls\" <x> ", {2}, {"paragraph", "table"}, "Cells > Membranes", 0),
  };
  const auto windows = plan_semantic_source_windows(chunks, SourceWindowBudget::standard());
  ASSERT_EQ(windows.size(), 1u);
  const SemanticSourceWindow& window = windows[0];
  EXPECT_EQ(window.title, "Cells");
  EXPECT_EQ(window.window_index, 0u);
  EXPECT_EQ(window.section_index, 0u);
  EXPECT_EQ(window.first_chunk_index, 0);
  EXPECT_EQ(window.last_chunk_index, 1);
  EXPECT_EQ(window.page_start, 1);
  EXPECT_EQ(window.page_end, 2);
  EXPECT_EQ(window.token_estimate, 11u);
  EXPECT_EQ(window.source_locator, (SourceLocator{SourceUnitKind::Page, {1, 2}, "Cells", {}, std::nullopt}));
  EXPECT_EQ(
      window.text,
      "<tamrel-partition index=\"0\" title=\"Cells\" source-units=\"1-2\">\n"
      "<tamrel-chunk index=\"0\" source-units=\"1\" heading=\"Cells &gt; Membranes\" element-types=\"paragraph\">\n"
      "Cells divide.\n"
      "</tamrel-chunk>\n"
      "\n"
      "<tamrel-chunk index=\"1\" source-units=\"2\" heading=\"Cells &gt; Membranes\" "
      "element-types=\"paragraph,table\">\n"
      "Membranes & \"walls\" <x>\n"
      "</tamrel-chunk>\n"
      "</tamrel-partition>");
}

TEST(SemanticWindows, OversizedChunkIsCutAtWhiteSpace) {
  const std::vector<SemanticChunkSource> chunks = {
      chunk(5, "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu", {7, 8, 9}, {}, std::nullopt, 0,
            {"unit-render:000007"}),
  };
  const auto windows = plan_semantic_source_windows(chunks, budget_with(10));
  ASSERT_EQ(windows.size(), 2u);
  const std::string title = "Source units 7\u20139";
  const std::string expected_texts[] = {
      "<tamrel-partition index=\"0\" title=\"" + title +
          "\" source-units=\"7-8\">\n"
          "<tamrel-chunk index=\"5\" source-units=\"7,8\" segment=\"1/2\" heading=\"(no heading)\" "
          "element-types=\"unknown\">\n"
          "alpha beta gamma delta epsilon\n</tamrel-chunk>\n</tamrel-partition>",
      "<tamrel-partition index=\"0\" title=\"" + title +
          "\" source-units=\"8-9\">\n"
          "<tamrel-chunk index=\"5\" source-units=\"8,9\" segment=\"2/2\" heading=\"(no heading)\" "
          "element-types=\"unknown\">\n"
          "zeta eta theta iota kappa lambda mu\n</tamrel-chunk>\n</tamrel-partition>",
  };
  const std::vector<std::int64_t> units[] = {{7, 8}, {8, 9}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(windows[i].title, title);
    EXPECT_EQ(windows[i].window_index, i);
    EXPECT_EQ(windows[i].section_index, 0u);
    EXPECT_EQ(windows[i].token_estimate, 9u);
    EXPECT_EQ(windows[i].text, expected_texts[i]);
    EXPECT_EQ(windows[i].source_locator,
              (SourceLocator{SourceUnitKind::Page, units[i], title, {"unit-render:000007"}, std::nullopt}));
    EXPECT_EQ(windows[i].first_chunk_index, 5);
    EXPECT_EQ(windows[i].last_chunk_index, 5);
  }
}

TEST(SemanticWindows, PartitionsOverlapByTheirLastPieces) {
  std::vector<SemanticChunkSource> chunks;
  for (std::int64_t i = 0; i < 6; ++i) chunks.push_back(chunk(static_cast<std::uint64_t>(i), "twelve chars", {i + 1}));
  using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;
  EXPECT_EQ(chunk_ranges(plan_semantic_source_windows(chunks, budget_with(10, 0))), (Ranges{{0, 2}, {3, 5}}));
  EXPECT_EQ(chunk_ranges(plan_semantic_source_windows(chunks, budget_with(10, 4))), (Ranges{{0, 2}, {2, 4}, {4, 5}}));
  // A large overlap never repeats more than half of a partition, and planning still ends.
  const auto wide = plan_semantic_source_windows(chunks, budget_with(10, 1000));
  EXPECT_EQ(chunk_ranges(wide), (Ranges{{0, 2}, {2, 4}, {4, 5}}));
}

TEST(SemanticWindows, ChunkOverManyUnitsIsCutByUnits) {
  std::vector<std::int64_t> units;
  std::string text;
  for (std::int64_t u = 1; u <= 30; ++u) {
    units.push_back(u);
    text += "word" + std::to_string(u) + " ";
  }
  const auto windows = plan_semantic_source_windows(std::vector{chunk(0, text, units)}, SourceWindowBudget::standard());
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0].source_locator.unit_numbers.front(), 1);
  EXPECT_EQ(windows[0].source_locator.unit_numbers.back(), 10);
  EXPECT_EQ(windows[1].source_locator.unit_numbers.front(), 11);
  EXPECT_EQ(windows[1].source_locator.unit_numbers.back(), 20);
  EXPECT_EQ(windows[2].source_locator.unit_numbers.front(), 21);
  EXPECT_EQ(windows[2].source_locator.unit_numbers.back(), 30);
  EXPECT_NE(windows[1].text.find("segment=\"2/3\""), std::string::npos);
}

TEST(SemanticWindows, UnitRunsTitlesAndEscaping) {
  const auto runs = plan_semantic_source_windows(
      std::vector{chunk(0, "text", {1, 2, 3, 5, 7, 8}, {"list_item", "a\"b"}, "A & \"B\" <C>")},
      SourceWindowBudget::standard());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].text.find("source-units=\"1-3,5,7-8\">"), std::string::npos);
  EXPECT_NE(runs[0].text.find("heading=\"A &amp; &quot;B&quot; &lt;C&gt;\" element-types=\"list_item,a&quot;b\""),
            std::string::npos);
  EXPECT_EQ(runs[0].title, "A & \"B\" <C>");
  EXPECT_NE(runs[0].text.find("title=\"A &amp; &quot;B&quot; &lt;C&gt;\""), std::string::npos);

  const auto untitled = plan_semantic_source_windows(
      std::vector{chunk(0, "one", {1, 2}), chunk(1, "two", {3, 4}, {}, "Cells")}, SourceWindowBudget::standard());
  ASSERT_EQ(untitled.size(), 1u);
  EXPECT_EQ(untitled[0].title, "Source units 1\u20134");

  EXPECT_EQ(escape_markup_attribute("&quot; it's <b>"), "&amp;quot; it's &lt;b&gt;");
}

TEST(SemanticWindows, HeadingLabels) {
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {"Cells > Membranes", "Cells"},
      {"  \n\r\n  Intro :: Part / x\r\nsecond", "Intro"},
      {" > Cells", "> Cells"},
      {"Kapitel \u203a Abschnitt", "Kapitel"},
      {"a / b | c", "a"},
      {"x | y", "x"},
      {std::string(200, 'h'), std::string(180, 'h')},
      {" \n \t\n", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [heading, label] : cases) {
    SCOPED_TRACE(heading.value_or("(none)"));
    EXPECT_EQ(chunk_heading_label(chunk(0, "t", {1}, {}, heading)), label);
  }
}

TEST(SemanticWindows, NothingToPlan) {
  EXPECT_TRUE(plan_semantic_source_windows({}, SourceWindowBudget::standard()).empty());
  const std::vector chunks = {chunk(0, "text", {1})};
  EXPECT_TRUE(plan_semantic_source_windows(chunks, budget_with(0)).empty());
  SourceWindowBudget no_units = SourceWindowBudget::standard();
  no_units.partition_max_units = 0;
  EXPECT_TRUE(plan_semantic_source_windows(chunks, no_units).empty());
}

// Pulls every rendered piece out of the window texts: (chunk index, piece number) → text.
std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> rendered_pieces(
    const std::vector<SemanticSourceWindow>& windows) {
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> pieces;
  const std::string_view open = "<tamrel-chunk index=\"";
  const std::string_view close = "\n</tamrel-chunk>";
  for (const SemanticSourceWindow& window : windows) {
    std::string_view text = window.text;
    for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
      const std::size_t header_end = text.find('>', at);
      const std::string_view header = text.substr(at, header_end - at);
      const std::uint64_t index = std::stoull(std::string(header.substr(open.size())));
      std::uint64_t number = 0;
      if (const std::size_t segment = header.find("segment=\""); segment != std::string_view::npos) {
        number = std::stoull(std::string(header.substr(segment + 9))) - 1;
      }
      const std::size_t body = header_end + 2;
      const std::string piece(text.substr(body, text.find(close, header_end) - body));
      const auto [entry, inserted] = pieces.emplace(std::make_pair(index, number), piece);
      if (!inserted) {
        EXPECT_EQ(entry->second, piece) << "a repeated piece differs";
      }
    }
  }
  return pieces;
}

std::string without_white_space(std::string_view text) {
  std::string out;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t end = next_character_end(text, offset);
    if (!is_white_space(character_value(text, offset, end))) out.append(text.substr(offset, end - offset));
    offset = end;
  }
  return out;
}

TEST(SemanticWindows, RandomPlansAreStableValidAndKeepEveryCharacter) {
  std::mt19937_64 random(0x5eed'c0de);
  const auto pick = [&](std::uint64_t n) { return random() % n; };
  const std::string_view words[] = {"cell",
                                    "\u00e9t\u00e9",
                                    "\u4e2d\u6587\u5b57",
                                    "\u03b1\u03b2\u03b3",
                                    "x",
                                    "membrane-bound",
                                    "\u00a0",
                                    "\u3000",
                                    "\n",
                                    "\t",
                                    "  ",
                                    "ATP"};
  const std::string_view types[] = {"paragraph", "table", "equation", "image", "footnote", "heading"};
  const std::optional<std::string> headings[] = {std::nullopt, "Cells > Membranes", "Cells > Nuclei", " ", "A & B"};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const std::uint64_t unit_count = 1 + pick(40);
    std::vector<SemanticChunkSource> chunks;
    const std::uint64_t chunk_count = 1 + pick(12);
    for (std::uint64_t i = 0; i < chunk_count; ++i) {
      std::string text;
      const std::uint64_t length = pick(4) == 0 ? 200 + pick(400) : 1 + pick(40);
      for (std::uint64_t w = 0; w < length; ++w) {
        text += words[pick(std::size(words))];
        if (pick(3) != 0) text += ' ';
      }
      std::vector<std::int64_t> units;
      const std::uint64_t first = 1 + pick(unit_count);
      const std::uint64_t span = pick(4) == 0 ? pick(unit_count) : pick(3);
      for (std::uint64_t u = first; u <= std::min(unit_count, first + span); ++u) {
        if (pick(4) != 0 || units.empty()) units.push_back(static_cast<std::int64_t>(u));
      }
      std::vector<std::string> chunk_types;
      for (std::uint64_t t = pick(3); t > 0; --t) chunk_types.emplace_back(types[pick(std::size(types))]);
      std::vector<std::string> assets;
      if (pick(3) == 0) assets.push_back("fig-" + std::to_string(pick(4)));
      std::sort(assets.begin(), assets.end());
      const std::uint64_t estimate = pick(5) == 0 ? 9'223'372'036'854'775'807ULL : pick(300);
      chunks.push_back(chunk(i, text, units, chunk_types, headings[pick(std::size(headings))], estimate, assets));
    }
    SourceWindowBudget budget;
    budget.window_target_tokens = 1 + pick(400);
    budget.window_max_tokens = budget.window_target_tokens + pick(400);
    budget.window_target_units = 1 + pick(8);
    budget.window_max_units = budget.window_target_units + pick(8);
    budget.partition_max_tokens = 1 + pick(120);
    budget.partition_max_units = 1 + pick(6);
    budget.overlap_tokens = pick(3) == 0 ? 0 : pick(200);

    const auto windows = plan_semantic_source_windows(chunks, budget);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows, plan_semantic_source_windows(chunks, budget));
    const auto checked = validate_semantic_source_windows(windows, SourceUnitSummary{unit_count, SourceUnitKind::Page});
    ASSERT_TRUE(checked.has_value()) << checked.error().message;
    for (const SemanticSourceWindow& window : windows) {
      EXPECT_GE(window.token_estimate, 1u);
      EXPECT_LE(window.token_estimate, budget.partition_max_tokens);
      // One piece may cover a unit more than the partition limit (neighbouring pieces share the
      // unit they are cut at); a partition of several pieces never does.
      std::size_t rendered = 0;
      for (std::size_t at = window.text.find("<tamrel-chunk "); at != std::string::npos;
           at = window.text.find("<tamrel-chunk ", at + 1)) {
        ++rendered;
      }
      if (rendered > 1) {
        EXPECT_LE(window.source_locator.unit_numbers.size(), budget.partition_max_units);
      }
    }
    const auto pieces = rendered_pieces(windows);
    for (const SemanticChunkSource& c : chunks) {
      std::string joined;
      std::uint64_t count = 0;
      for (auto it = pieces.lower_bound({c.chunk_index, 0}); it != pieces.end() && it->first.first == c.chunk_index;
           ++it) {
        EXPECT_EQ(it->first.second, count) << "pieces are rendered without gaps";
        joined += it->second;
        ++count;
      }
      EXPECT_EQ(without_white_space(joined), without_white_space(c.full_text)) << "chunk " << c.chunk_index;
      if (c.source_locator.unit_numbers.size() == 1) {
        EXPECT_LE(count, std::max<std::uint64_t>(1, count_characters(c.full_text)));
      }
    }
  }
}

TEST(SemanticWindows, AbsurdTokenEstimateIsBoundedByTheText) {
  const std::string text = "a few short words of a chunk whose stored estimate is absurd";
  const auto windows = plan_semantic_source_windows(
      std::vector{chunk(0, text, {1}, {}, std::nullopt, 9'223'372'036'854'775'807ULL)}, budget_with(100, 0));
  EXPECT_LE(windows.size(), text.size());
  EXPECT_NE(windows.back().text.find("segment=\"" + std::to_string(text.size()) + "/" + std::to_string(text.size())),
            std::string::npos);
}

}  // namespace
}  // namespace tamrel::document_canonical
