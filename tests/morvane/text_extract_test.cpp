// Text decoding, text statistics and the plain-text extractor.
#include <gtest/gtest.h>

#include "morvane/extractors/plain_text.h"
#include "morvane/text/line_endings.h"
#include "morvane/text/text_decoding.h"

#include "test_support.h"

namespace morvane {
namespace {

std::vector<std::string> paragraph_texts(const InternalDocument& document) {
  std::vector<std::string> texts;
  for (const auto& element : document.elements) {
    EXPECT_EQ(element.kind.code, InternalElementKind::Paragraph);
    texts.push_back(element.text);
  }
  return texts;
}

TEST(MorvaneTextExtract, DecodingReplacesEachMaximalIllFormedSubpartOnce) {
  struct Case {
    std::string bytes;
    std::string text;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"", "", false},
      {"a\xFF" "b", "a\uFFFD" "b", true},
      {"\xEF\xBB\xBFhi", "\uFEFFhi", false},        // the mark stays until it is stripped
      {"\xE2\x82", "\uFFFD", true},                 // a truncated sequence is one subpart
      {"\xF0\x80\x80", "\uFFFD\uFFFD\uFFFD", true},  // F0 80 is ill-formed at its second byte
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD", true},  // a surrogate
      {"caf\xC3\xA9", "caf\u00E9", false},
  };
  for (const auto& c : cases) {
    const DecodedText decoded = decode_text_bytes(testing::byte_span(c.bytes));
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.replaced, c.replaced);
    EXPECT_FALSE(decoded.transcoded);
    // No label is known yet: any label reads as none.
    EXPECT_EQ(decode_text_bytes(testing::byte_span(c.bytes), "windows-1252").text, c.text);
  }
  std::string text = "\uFEFF\uFEFFx";
  strip_utf8_bom(text);
  EXPECT_EQ(text, "\uFEFFx") << "one mark only";
}

TEST(MorvaneTextExtract, LineEndingsAndStatistics) {
  EXPECT_EQ(normalize_line_endings("a\r\nb\rc\r").text(), "a\nb\nc\n");
  EXPECT_EQ(normalize_line_endings("a\r\r\nb").text(), "a\n\nb");
  EXPECT_TRUE(normalize_line_endings("no carriage return\n").is_borrowed());

  struct Case {
    std::string text;
    std::uint32_t lines, words, characters;
  };
  const std::vector<Case> cases = {
      {"", 0, 0, 0},
      {"x", 1, 1, 1},
      {"one two\nthree", 2, 3, 13},
      {"a\nb\n", 2, 2, 4},
      {"a\r\nb", 2, 2, 4},
      {"a\rb", 1, 2, 3},                     // a lone CR ends no line, but separates words
      {"\u00E9t\u00E9\u3000\u00E0", 1, 2, 5},  // U+3000 separates words
      {"   \n  ", 2, 0, 6},
  };
  for (const auto& c : cases) {
    const TextStatistics statistics = text_statistics(c.text);
    EXPECT_EQ(statistics.line_count, c.lines) << c.text;
    EXPECT_EQ(statistics.word_count, c.words) << c.text;
    EXPECT_EQ(statistics.character_count, c.characters) << c.text;
  }
}

TEST(MorvaneTextExtract, WordsAreSeparatedByExactlyTheWhiteSpaceCharacters) {
  const std::vector<std::string> white = {
      "\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00A0", "\u1680", "\u2000", "\u2005",
      "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  const std::vector<std::string> not_white = {"\u200B", "\uFEFF", "\u00A1", "\u2010",
                                              "\u3001", "\u180E", "\u1681", "\u2060"};
  for (const auto& separator : white) {
    // Long enough that the 16-byte blocks and the byte-by-byte path both see the separator.
    for (const std::string& padding : {std::string(), std::string(20, 'x')}) {
      EXPECT_EQ(text_statistics(padding + "a" + separator + "b").word_count, 2U) << separator;
    }
  }
  for (const auto& joiner : not_white) {
    EXPECT_EQ(text_statistics("a" + joiner + "b").word_count, 1U) << joiner;
  }
  // Blocks mixing ASCII with other characters count characters and words alike on both paths.
  const std::string mixed = "caf\u00E9 \u5B66\u4E60 na\u00EFve \u00FCber gr\u00F6\u00DFe x\u2014y end";
  EXPECT_EQ(text_statistics(mixed).word_count, 7U);
  EXPECT_EQ(text_statistics(mixed).character_count, 32U);
  EXPECT_EQ(text_statistics(std::string(15, ' ') + mixed).character_count, 47U);
  const std::string long_ascii = "one two  three\tfour\nfive six seven eight nine ten eleven";
  EXPECT_EQ(text_statistics(long_ascii).word_count, 11U);
  EXPECT_EQ(text_statistics(long_ascii).line_count, 2U);
  EXPECT_EQ(text_statistics(long_ascii).character_count, long_ascii.size());
}

TEST(MorvaneTextExtract, PlainTextBecomesParagraphsWithCountsTakenBeforeNormalising) {
  struct Case {
    std::string input;
    std::vector<std::string> paragraphs;
    std::uint32_t lines, words, characters;
  };
  const std::vector<Case> cases = {
      {"Title\n\nFirst para\nline two\n\n\n", {"Title", "First para\nline two"}, 4, 5, 26},
      {"a\n \nb", {"a\n \nb"}, 3, 2, 5},           // a line of spaces separates nothing
      {"a\r\n\r\nb", {"a", "b"}, 3, 2, 6},
      {"a\rb", {"a\nb"}, 1, 2, 3},
      {"a\n\n\nb", {"a", "b"}, 4, 2, 5},
      {"\xEF\xBB\xBFhello\r\n", {"hello"}, 1, 1, 5},
      {" \n\t\n", {}, 2, 0, 3},
      {"", {}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto document = extract_plain_text(testing::byte_span(c.input), "text/plain", ExtractionConfig{});
    ASSERT_TRUE(document);
    EXPECT_EQ(paragraph_texts(*document), c.paragraphs) << c.input;
    EXPECT_EQ(document->source_format, "text");
    EXPECT_EQ(document->mime_type, "text/plain");
    ASSERT_TRUE(document->metadata.format.has_value());
    const auto& counts = std::get<TextMetadata>(*document->metadata.format);
    EXPECT_EQ(counts.line_count, c.lines) << c.input;
    EXPECT_EQ(counts.word_count, c.words) << c.input;
    EXPECT_EQ(counts.character_count, c.characters) << c.input;
    EXPECT_TRUE(document->processing_warnings.empty());
  }
}

TEST(MorvaneTextExtract, UndecodableBytesKeepTheirPlaceAndWarnOnce) {
  const auto document =
      extract_plain_text(testing::byte_span("a\xFF" "b\n\nc\xFE"), "text/x-custom", ExtractionConfig{});
  ASSERT_TRUE(document);
  EXPECT_EQ(paragraph_texts(*document), (std::vector<std::string>{"a\uFFFD" "b", "c\uFFFD"}));
  EXPECT_EQ(document->mime_type, "text/x-custom");
  EXPECT_EQ(document->processing_warnings,
            (std::vector<ProcessingWarning>{utf8_replacement_warning("text", "text source")}));
  EXPECT_EQ(document->processing_warnings[0].message,
            "The text source is not valid UTF-8; the undecodable bytes were replaced with the "
            "Unicode replacement character, so those characters are missing from the extracted "
            "text. Re-encode the input as UTF-8 to recover them");
}

}  // namespace
}  // namespace morvane
