// The text-layer reliability detector: the four reasons at their thresholds, the OCR decision,
// recovery planning and the final guard.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pdf_document_ingestion/text_layer_reliability.h"

namespace tamrel::pdf {
namespace {

std::string repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

using Reasons = std::vector<std::string>;

TEST(TextLayerReliability, FindsEachReasonAtItsThreshold) {
  const std::string pua = "\uE000";
  const std::string fffd = "\uFFFD";
  const std::string latin1 = "\u00E9";  // é, in U+00C0..U+00FF
  struct Case {
    const char* name;
    std::string text;
    Reasons reasons;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"one private-use character", pua + repeat("a", 10), {}},
      {"two private-use characters in 49", repeat(pua, 2) + repeat("a", 47), {"private_use_unicode"}},
      {"two private-use characters in 1,000", repeat(pua, 2) + repeat("a", 998), {}},
      {"ten private-use characters in 1,000", repeat(pua, 10) + repeat("a", 990), {"private_use_unicode"}},
      {"two U+FFFD", repeat(fffd, 2), {}},
      {"three U+FFFD at 1 %", repeat(fffd, 3) + repeat("a", 297), {"unicode_replacement_character"}},
      {"three U+FFFD below 1 %", repeat(fffd, 3) + repeat("a", 298), {}},
      {"eight control characters in 160", repeat("\x01", 8) + repeat("a", 152), {"invalid_control_characters"}},
      {"eight control characters in 161", repeat("\x01", 8) + repeat("a", 153), {}},
      {"tab, line feed and carriage return do not count", repeat("\t\n\r", 8), {}},
      {"48 letters: 27 Latin-1, 12 ASCII", repeat(latin1, 27) + repeat("a", 12) + repeat("\u03B1", 9),
       {"probable_font_substitution"}},
      {"48 letters: 27 Latin-1, 13 ASCII", repeat(latin1, 27) + repeat("a", 13) + repeat("\u03B1", 8), {}},
      {"all four, in order",
       repeat(pua, 2) + repeat(fffd, 3) + repeat("\x02", 8) + repeat(latin1, 48),
       {"private_use_unicode", "unicode_replacement_character", "invalid_control_characters",
        "probable_font_substitution"}},
  };
  for (const Case& c : cases) {
    const TextLayerAssessment a = assess_text_layer_reliability(c.text);
    EXPECT_EQ(a.reasons, c.reasons) << c.name;
    EXPECT_EQ(a.unreliable, !c.reasons.empty()) << c.name;
  }
}

TEST(TextLayerReliability, SubstantialTextNeedsCharactersAndLetters) {
  EXPECT_TRUE(assess_text_layer_reliability(repeat("ab", 4) + repeat("1", 16)).substantial);
  EXPECT_FALSE(assess_text_layer_reliability(repeat("a", 7) + repeat("1", 17)).substantial);
  EXPECT_FALSE(assess_text_layer_reliability(repeat("a ", 23)).substantial);
  EXPECT_FALSE(assess_text_layer_reliability("").substantial);
}

TEST(TextLayerReliability, OcrIsNeededForSubstitutionOrManyBadCharacters) {
  auto needs = [](const std::string& text) { return page_text_needs_ocr(text, assess_text_layer_reliability(text)); };
  EXPECT_TRUE(needs(repeat("\u00E9", 48)));
  EXPECT_TRUE(needs(repeat("\uFFFD", 24) + repeat("a", 56)));   // 24 of 80 = 30 %
  EXPECT_FALSE(needs(repeat("\uFFFD", 24) + repeat("a", 57)));  // below 30 %
  EXPECT_FALSE(needs(repeat("\uFFFD", 23)));                    // unreliable but short
  EXPECT_FALSE(needs(repeat("a", 100)));
  EXPECT_FALSE(needs(""));
}

PdfBlock block(std::uint64_t page, std::string text) {
  PdfBlock b;
  b.page_number = page;
  b.text = std::move(text);
  return b;
}

TEST(TextLayerReliability, PlansPageRecovery) {
  const std::string good = "This page holds a sound sentence of ordinary words.";
  const std::string bad = repeat("\uFFFD", 30);
  PdfExtractionState state;
  state.page_texts = {{good, 1}, {"", 2}, {bad, 3}, {"", 4}, {"\uFFFD\uFFFD\uFFFD short", 5}, {good, 6}, {good, 7}};
  state.failed_pages = {1};
  state.blocks = {block(4, good), block(7, good), block(2, "x")};
  PdfSemanticChunk broken;
  broken.content = repeat("\uE000", 5);
  broken.page_numbers = {7};
  state.chunks = {broken};
  std::set<std::uint64_t> fragmented_asked;
  const PageRecoveryPlan plan = plan_page_recovery(state, [&](std::span<const PdfSemanticChunk> chunks) {
    fragmented_asked.insert(chunks.size());
    return std::set<std::uint64_t>{6};
  });
  const std::vector<PageRecoveryItem> items = {
      {{"native_extraction_failed"}, 1, true},
      {{"native_text_empty"}, 2, false},
      {{"unicode_replacement_character"}, 3, true},
  };
  EXPECT_EQ(plan.items, items);
  // 4: empty, but its blocks hold substantial reliable text; 5: unreliable but short;
  // 6: fragmented and sound; 7: an unreliable chunk.
  EXPECT_EQ(plan.semantic_fallback_pages, (std::vector<std::uint64_t>{5, 6, 7}));
  EXPECT_EQ(fragmented_asked, (std::set<std::uint64_t>{1}));

  state.semantic_fallback = true;
  EXPECT_EQ(plan_page_recovery(state, {}).semantic_fallback_pages, (std::vector<std::uint64_t>{4, 5, 6, 7}));
}

TEST(TextLayerReliability, AFailedPageKeepsItsOwnReasonsSorted) {
  PdfExtractionState state;
  state.page_texts = {{repeat("\uFFFD", 5) + repeat("\uE000", 2), 9}};
  state.failed_pages = {9};
  const PageRecoveryPlan plan = plan_page_recovery(state, {});
  ASSERT_EQ(plan.items.size(), 1u);
  EXPECT_EQ(plan.items[0].reasons,
            (Reasons{"native_extraction_failed", "private_use_unicode", "unicode_replacement_character"}));
  EXPECT_TRUE(plan.items[0].required);
}

TEST(TextLayerReliability, TheFinalGuardStopsAtTheFirstUnreliableChunk) {
  PdfSemanticChunk fine;
  fine.content = "Readable text.";
  fine.page_numbers = {1};
  PdfSemanticChunk broken;
  broken.content = repeat("\uFFFD", 3);
  broken.page_numbers = {12, 13};
  EXPECT_TRUE(check_final_text_layer(std::vector{fine}).has_value());
  const auto refused = check_final_text_layer(std::vector{fine, broken});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "document_text_layer_unreliable");
  EXPECT_EQ(refused.error().message,
            "The PDF still contains an unreliable text mapping around source page 12 after native/OCR recovery. tamrel "
            "stopped before sending corrupted text to the AI provider.");
  broken.page_numbers.clear();
  EXPECT_NE(check_final_text_layer(std::vector{broken}).error().message.find("source page 0 after"), std::string::npos);
}

}  // namespace
}  // namespace tamrel::pdf
