// Extracted text limits, and the line-break normalisation and cleaning they and the locators use.
#include "document_canonical/extracted_text_limits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document_canonical/text_cleaning.h"

namespace tamrel::document_canonical {
namespace {

TEST(ExtractedTextLimits, PageTextLimitIsExactAfterNormalisation) {
  // Each page keeps at most 200,000 characters, so reaching 96 MiB takes many pages.
  const std::string full_page(200'000, 'x');
  const std::string longer_page(250'000, 'y');  // measured as its first 200,000 characters
  std::vector<std::string_view> pages(503, full_page);
  pages[7] = longer_page;
  const std::string last(63'296, 'z');
  pages.push_back(last);
  EXPECT_TRUE(check_extracted_text_limits(pages, {}).has_value());

  const std::string one_more(63'297, 'z');
  pages.back() = one_more;
  const auto result = check_extracted_text_limits(pages, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), CommandError("document_text_too_large",
                                         "The extracted document text exceeds tamrel's 96 MB processing limit."));
}

TEST(ExtractedTextLimits, LineBreakPairsCountOnce) {
  std::vector<std::string_view> pages(503, std::string_view());
  const std::string full_page(200'000, 'x');
  for (auto& page : pages) page = full_page;
  // 63,295 letters and a CR LF in the middle: 63,296 bytes once normalised.
  std::string last(31'000, 'z');
  last += "\r\n";
  last += std::string(32'295, 'z');
  pages.push_back(last);
  EXPECT_TRUE(check_extracted_text_limits(pages, {}).has_value());
  last += "\r";  // a trailing line break is trimmed away
  pages.back() = last;
  EXPECT_TRUE(check_extracted_text_limits(pages, {}).has_value());
  last += "z";
  pages.back() = last;
  EXPECT_FALSE(check_extracted_text_limits(pages, {}).has_value());
}

TEST(ExtractedTextLimits, ElementTextLimitAndOrder) {
  EXPECT_TRUE(check_extracted_text_limits({}, {}).has_value());
  const std::string mebibyte(1024 * 1024, 'e');
  std::vector<std::string_view> elements(128, mebibyte);
  EXPECT_TRUE(check_extracted_text_limits({}, elements).has_value());
  elements.push_back("e");
  const auto result = check_extracted_text_limits({}, elements);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            CommandError("document_semantic_content_too_large",
                         "The structured document content exceeds tamrel's semantic-processing limit."));
  // Both too large: the page text is reported.
  const std::string full_page(200'000, 'x');
  const std::vector<std::string_view> pages(504, full_page);
  EXPECT_EQ(check_extracted_text_limits(pages, elements).error().code, "document_text_too_large");
}

TEST(TextCleaning, NormalizeLineBreaks) {
  EXPECT_EQ(normalize_line_breaks("a\r\nb\rc"), "a\nb\nc");
  EXPECT_EQ(normalize_line_breaks("\x01\x02\uFFFD\uE000\U0010FFFF"), "");
  EXPECT_EQ(normalize_line_breaks(" \t a\tb\nc \n\t"), "a\tb\nc");
  EXPECT_EQ(normalize_line_breaks("x\uF900\uFDD0\uFFFE\U0001FFFFy"), "x\uF900y");
  EXPECT_EQ(normalize_line_breaks("bad \xFF byte"), "bad  byte");
  EXPECT_EQ(normalize_line_breaks(std::string(200'001, 'a')), std::string(200'000, 'a'));
  EXPECT_EQ(normalize_line_breaks(std::string(10, '\x01') + std::string(200'000, 'a')), std::string(200'000, 'a'));
  EXPECT_EQ(normalize_line_breaks(std::string(199'999, ' ') + "xy"), "x");
}

TEST(TextCleaning, MeasuredSizeEqualsNormalisedSize) {
  const std::string_view alphabet[] = {"a",      " ",      "\r",     "\n",     "\r\n",    "\t",
                                       "\x01",   "\x7f",   "\u00a0", "\u0085", "\u3000",  "\uFFFD",
                                       "\uE000", "\u00e9", "\u4e2d", "\xFF",   "\xE4\xB8"};
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) text += alphabet[random() % std::size(alphabet)];
    SCOPED_TRACE(::testing::PrintToString(text));
    ASSERT_EQ(normalized_line_breaks_size(text), normalize_line_breaks(text).size());
  }
  const std::string at_cap = std::string(199'998, 'a') + "  \u00e9\u00e9";
  EXPECT_EQ(normalized_line_breaks_size(at_cap), normalize_line_breaks(at_cap).size());
}

TEST(TextCleaning, CleanBoundedText) {
  EXPECT_EQ(clean_bounded_text("\x07  report.pdf \r", 255), "report.pdf");
  EXPECT_EQ(clean_bounded_text(std::string(300, 'p'), 255), std::string(255, 'p'));
  EXPECT_EQ(clean_bounded_text(std::string(5, '\x01') + "abc", 2), "ab");
  EXPECT_EQ(clean_bounded_text("a\tb\nc\u0085d", 10), "a\tb\ncd");
  EXPECT_EQ(clean_bounded_text("\xFF", 10), "\uFFFD");
}

}  // namespace
}  // namespace tamrel::document_canonical
