// The OCR program's tab-separated output: row and field splitting, word acceptance, numbers,
// grouping into lines and the line limit, as one table of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_backend/ocr/tesseract_tsv.h"

namespace tamrel::pdf {
namespace {

constexpr const char* kHeader =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";

// One word row: level 5, page 1, block b, paragraph p, line l, word 1.
std::string word(std::string text, std::string block = "1", std::string paragraph = "1", std::string line = "1",
                 std::string box = "10\t20\t30\t40", std::string confidence = "90", std::string level = "5") {
  return level + "\t1\t" + block + "\t" + paragraph + "\t" + line + "\t1\t" + box + "\t" + confidence + "\t" + text +
         "\n";
}

OcrLine line(std::string text, std::optional<OcrPixelBounds> bounds = OcrPixelBounds{10, 20, 40, 60},
             std::string group = "1:1", std::optional<double> confidence = 0.9) {
  return OcrLine{std::move(text), bounds, std::move(group), confidence};
}

TEST(OcrTsv, ParsesRowsIntoLines) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<OcrLine> expected;
  };
  const std::vector<Case> cases = {
      {"no text", "", {}},
      {"header only", kHeader, {}},
      {"header without a line feed", "level\tpage_num", {}},
      {"the first row is dropped whatever it holds", word("first") + word("second"), {line("second")}},
      {"CR LF rows read like LF rows", std::string("h\r\n") + "5\t1\t1\t1\t1\t1\t10\t20\t30\t40\t90\tword\r\n",
       {line("word")}},
      {"a final row without a line feed", std::string(kHeader) + "5\t1\t1\t1\t1\t1\t10\t20\t30\t40\t90\tlast",
       {line("last")}},
      {"level \"5 \" and \"05\" are skipped", kHeader + word("a", "1", "1", "1", "10\t20\t30\t40", "90", "5 ") +
                                                  word("b", "1", "1", "1", "10\t20\t30\t40", "90", "05") +
                                                  word("c", "1", "1", "1", "10\t20\t30\t40", "90", "4"),
       {}},
      {"a word of spaces starts no line", kHeader + word("a") + word("   ", "1", "1", "2") + word("b"), {line("a b")}},
      {"text is trimmed of White_Space", kHeader + word("\u00A0 word \u3000"), {line("word")}},
      {"confidence -1 leaves the line without one",
       kHeader + word("a") + word("b", "1", "1", "1", "50\t20\t30\t40", "-1"),
       {line("a b", OcrPixelBounds{10, 20, 80, 60}, "1:1", std::nullopt)}},
      {"confidence 96.5 is 0.965 and the lowest wins",
       kHeader + word("a", "1", "1", "1", "10\t20\t30\t40", "96.5") + word("b", "1", "1", "1", "10\t20\t30\t40", "97"),
       {line("a b", OcrPixelBounds{10, 20, 40, 60}, "1:1", 0.965)}},
      {"confidence outside 0..100 or not a number",
       kHeader + word("a", "1", "1", "1", "10\t20\t30\t40", "100.5") + word("b", "1", "1", "2", "10\t20\t30\t40", "nan") +
           word("c", "1", "1", "3", "10\t20\t30\t40", "inf") + word("d", "1", "1", "4", "10\t20\t30\t40", "x"),
       {line("a", OcrPixelBounds{10, 20, 40, 60}, "1:1", std::nullopt),
        line("b", OcrPixelBounds{10, 20, 40, 60}, "1:1", std::nullopt),
        line("c", OcrPixelBounds{10, 20, 40, 60}, "1:1", std::nullopt),
        line("d", OcrPixelBounds{10, 20, 40, 60}, "1:1", std::nullopt)}},
      {"negative zero and the edges", kHeader + word("a", "1", "1", "1", "10\t20\t30\t40", "-0") +
                                          word("b", "1", "1", "2", "10\t20\t30\t40", "100"),
       {line("a", OcrPixelBounds{10, 20, 40, 60}, "1:1", 0.0), line("b", OcrPixelBounds{10, 20, 40, 60}, "1:1", 1.0)}},
      {"width 0 gives no box, so the line has none", kHeader + word("a") + word("b", "1", "1", "1", "10\t20\t0\t40"),
       {line("a b", std::nullopt)}},
      {"left 4294967295 with width 1 overflows",
       kHeader + word("a", "1", "1", "1", "4294967295\t20\t1\t40") + word("b", "1", "1", "2", "4294967294\t0\t1\t1"),
       {line("a", std::nullopt), line("b", OcrPixelBounds{4294967294, 0, 4294967295, 1})}},
      {"box numbers take a plus sign but no minus", kHeader + word("a", "1", "1", "1", "+10\t20\t30\t40") +
                                                         word("b", "1", "1", "2", "-0\t20\t30\t40"),
       {line("a"), line("b", std::nullopt)}},
      {"keys (1,1,1), (1,1,1) form one line", kHeader + word("one") + word("two"), {line("one two")}},
      {"keys (1,1,1), (1,1,2), (1,1,1) form three lines",
       kHeader + word("a") + word("b", "1", "1", "2") + word("c"), {line("a"), line("b"), line("c")}},
      {"a thirteenth column stays in the text", kHeader + word("left\tright"), {line("left\tright")}},
      {"eleven columns are skipped", std::string(kHeader) + "5\t1\t1\t1\t1\t1\t10\t20\t30\t40\t90\n", {}},
      {"block x and an empty paragraph give group 0:0", kHeader + word("a", "x", ""),
       {line("a", OcrPixelBounds{10, 20, 40, 60}, "0:0")}},
      {"signed and overflowing numbers", kHeader + word("a", "-3", "+2") + word("b", "99999999999999999999", "7"),
       {line("a", OcrPixelBounds{10, 20, 40, 60}, "-3:2"), line("b", OcrPixelBounds{10, 20, 40, 60}, "0:7")}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_tesseract_tsv_lines(c.input), c.expected) << c.name;
}

TEST(OcrTsv, MoreThan4096LinesGiveNone) {
  auto lines = [](int count) {
    std::string text = kHeader;
    for (int i = 0; i < count; ++i) text += word("w" + std::to_string(i), "1", "1", std::to_string(i));
    return text;
  };
  const auto full = parse_tesseract_tsv_lines(lines(4096));
  ASSERT_EQ(full.size(), 4096u);
  EXPECT_EQ(full.back().text, "w4095");
  EXPECT_TRUE(parse_tesseract_tsv_lines(lines(4097)).empty());
}

}  // namespace
}  // namespace tamrel::pdf
