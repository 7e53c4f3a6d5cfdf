// Superscript and subscript folding of PDF words, and the one-line excerpt of a failure text:
// pages are built from positioned characters as the PDF text path gathers them (drawn
// characters with size and baseline, generated separators without).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "pdf_backend/single_line_excerpt.h"
#include "pdf_backend/superscript_folding.h"

namespace tamrel::pdf {
namespace {

using Page = std::vector<PositionedCharacter>;

// Appends `text` drawn at `size` with its origin at `baseline`.
Page& draw(Page& page, std::u32string_view text, double size = 10, double baseline = 0) {
  for (char32_t c : text) page.push_back({c, CharacterGeometry{size, baseline}});
  return page;
}
// Appends a separator that extraction inserted.
Page& generated(Page& page, char32_t c = U' ') {
  page.push_back({c, std::nullopt});
  return page;
}

struct FoldingCase {
  const char* name;
  Page page;
  SuperscriptReplacements expected;
};

Page page_of(std::initializer_list<Page> parts) {
  Page page;
  for (const Page& part : parts) page.insert(page.end(), part.begin(), part.end());
  return page;
}
Page drawn(std::u32string_view text, double size = 10, double baseline = 0) {
  Page page;
  return draw(page, text, size, baseline);
}
Page gap() {
  Page page;
  return generated(page);
}

TEST(SuperscriptFolding, WordsFoldTheirRaisedAndLoweredSmallCharacters) {
  const std::vector<FoldingCase> cases = {
      {"a raised tail across a generated space merges", page_of({drawn(U"x"), gap(), drawn(U"2", 8, 3)}),
       {{"x2", "x\u00B2"}}},
      {"a drawn space keeps the tail apart", page_of({drawn(U"x"), drawn(U" "), drawn(U"2", 8, 3)}), {}},
      {"a generated line break also joins", page_of({drawn(U"x"), Page{{U'\n', std::nullopt}}, drawn(U"2", 8, 3)}),
       {{"x2", "x\u00B2"}}},
      {"a drawn and a generated separator keep the tail apart",
       page_of({drawn(U"x"), gap(), drawn(U" "), drawn(U"2", 8, 3)}), {}},
      {"a lowered digit inside one word", page_of({drawn(U"H"), drawn(U"2", 7, -1), drawn(U"O")}),
       {{"H2O", "H\u2082O"}}},
      {"lead and trailing punctuation are stripped",
       page_of({drawn(U"(x"), drawn(U"2", 8, 3), drawn(U")."), gap(), drawn(U"y")}), {{"x2", "x\u00B2"}}},
      {"a raised letter other than n stays", page_of({drawn(U"x"), drawn(U"a", 7, 3)}), {}},
      {"a raised n folds", page_of({drawn(U"x"), drawn(U"n", 7, 3)}), {{"xn", "x\u207F"}}},
      {"a lowered n has no subscript form", page_of({drawn(U"x"), drawn(U"n", 7, -1)}), {}},
      {"a small character barely raised stays", page_of({drawn(U"x"), drawn(U"2", 8, 1.4)}), {}},
      {"the raised threshold is inclusive", page_of({drawn(U"x"), drawn(U"2", 8, 1.5)}), {{"x2", "x\u00B2"}}},
      {"the lowered threshold is inclusive", page_of({drawn(U"x"), drawn(U"2", 8, -0.3)}), {{"x2", "x\u2082"}}},
      {"a character larger than the small limit stays", page_of({drawn(U"x"), drawn(U"2", 9, 3)}), {}},
      {"a tail too far from the base does not merge", page_of({drawn(U"x"), gap(), drawn(U"2", 8, 6.5)}), {}},
      {"a tail holding a letter does not merge", page_of({drawn(U"x"), gap(), drawn(U"2a", 8, 3)}), {}},
      {"a full-size tail does not merge", page_of({drawn(U"x"), gap(), drawn(U"2", 10, 3)}), {}},
      {"several tails merge in turn",
       page_of({drawn(U"e"), gap(), drawn(U"-", 6, 4), gap(), drawn(U"12", 6, 4)}), {{"e-12", "e\u207B\u00B9\u00B2"}}},
      {"one word folded two ways gets no entry",
       page_of({drawn(U"x"), drawn(U"2", 8, 3), drawn(U" "), drawn(U"x"), drawn(U"2", 8, -1)}), {}},
      {"a word also left plain elsewhere gets no entry",
       page_of({drawn(U"x2"), drawn(U" "), drawn(U"x"), drawn(U"2", 8, 3)}), {}},
      {"a word folded the same way twice keeps its entry",
       page_of({drawn(U"x"), drawn(U"2", 8, 3), drawn(U" "), drawn(U"x"), drawn(U"2", 8, 3)}), {{"x2", "x\u00B2"}}},
      {"a word of punctuation alone is skipped", page_of({drawn(U"(.)", 8, 3)}), {}},
      {"a size that is NaN neither counts as the largest nor folds",
       page_of({drawn(U"x"), drawn(U"2", std::numeric_limits<double>::quiet_NaN(), 3), gap(), drawn(U"2", 8, 3)}),
       {{"x22", "x2\u00B2"}}},
  };
  for (const FoldingCase& c : cases) {
    EXPECT_EQ(build_superscript_replacements(c.page), c.expected) << c.name;
  }
}

TEST(SuperscriptFolding, EveryTailCharacterHasItsFormsAndTheTableIsOrderedByBytes) {
  const std::u32string tails = U"()+-0123456789=n\u2013\u2212";
  const std::u32string raised = U"\u207D\u207E\u207A\u207B\u2070\u00B9\u00B2\u00B3\u2074\u2075\u2076\u2077\u2078"
                                U"\u2079\u207C\u207F\u207B\u207B";
  const std::u32string lowered = U"\u208D\u208E\u208A\u208B\u2080\u2081\u2082\u2083\u2084\u2085\u2086\u2087\u2088"
                                 U"\u2089\u208Cn\u208B\u208B";
  // Each tail stands inside a word, so that a closing parenthesis is not trailing punctuation.
  for (std::size_t i = 0; i < tails.size(); ++i) {
    const auto word = [&](char32_t middle) {
      std::string text = "x";
      utf8::append_scalar(text, middle);
      return text + "y";
    };
    const std::u32string tail(1, tails[i]);
    const std::string plain = word(tails[i]);
    EXPECT_EQ(build_superscript_replacements(page_of({drawn(U"x"), drawn(tail, 7, 3), drawn(U"y")})),
              (SuperscriptReplacements{{plain, word(raised[i])}}))
        << plain;
    const SuperscriptReplacements expected_down =
        tails[i] == U'n' ? SuperscriptReplacements{} : SuperscriptReplacements{{plain, word(lowered[i])}};
    EXPECT_EQ(build_superscript_replacements(page_of({drawn(U"x"), drawn(tail, 7, -1), drawn(U"y")})), expected_down)
        << plain;
  }

  const auto table = build_superscript_replacements(page_of(
      {drawn(U"\u00e9"), drawn(U"2", 7, 3), drawn(U" "), drawn(U"b"), drawn(U"2", 7, 3), drawn(U" "), drawn(U"Z"),
       drawn(U"2", 7, 3)}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : table) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Z2", "b2", "\u00e92"}));
}

TEST(SuperscriptFolding, GeometryIsCollectedOnlyWhenEveryCharacterHasIt) {
  const Page drawn_word = drawn(U"ab", 9, 2);
  EXPECT_EQ(collect_character_geometry(drawn_word),
            (std::vector<CharacterGeometry>{{9, 2}, {9, 2}}));
  EXPECT_EQ(collect_character_geometry(page_of({drawn(U"a"), gap(), drawn(U"b")})), std::nullopt);
  EXPECT_EQ(collect_character_geometry(Page{}), std::vector<CharacterGeometry>{});

  SuperscriptReplacements table{{"x2", "x\u00B2"}, {"ab", "ab"}, {"y2", "y\u2082"}};
  prune_replacements(table, {"y2", "zz"});
  EXPECT_EQ(table, (SuperscriptReplacements{{"x2", "x\u00B2"}}));
}

TEST(SuperscriptFolding, OddPagesGiveATableAndNeverFail) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Page only_generated;
  for (int i = 0; i < 5; ++i) generated(only_generated, U'x');
  const std::vector<Page> pages = {
      {},
      only_generated,
      page_of({drawn(U"x", 0, 0), drawn(U"2", 0, 3)}),
      page_of({drawn(U"x", nan, 0), gap(), drawn(U"2", nan, 3)}),
      page_of({drawn(U"x", inf, 0), gap(), drawn(U"2", 8, 3)}),
      page_of({drawn(U"x", 10, nan), gap(), drawn(U"2", 8, nan)}),
      page_of({drawn(U"x", -10, 0), drawn(U"2", -12, 3)}),
  };
  for (const Page& page : pages) EXPECT_TRUE(build_superscript_replacements(page).empty());

  // A long run of tails after one word stays linear: each merges into the same word.
  Page long_page = drawn(U"x");
  for (int i = 0; i < 500000; ++i) {
    generated(long_page);
    draw(long_page, U"2", 7, 3);
  }
  const auto table = build_superscript_replacements(long_page);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(utf8::count_scalars(table.begin()->first), 500001u);
}

TEST(SuperscriptFolding, TheExcerptIsOneLineOfAtMost300Characters) {
  std::string long_text;
  for (int i = 0; i < 1000; ++i) long_text += (i % 10 == 3) ? '\t' : (i % 10 == 7) ? '\n' : 'a';
  const std::string excerpt = single_line_excerpt(long_text);
  EXPECT_EQ(utf8::count_scalars(excerpt), 300u);
  EXPECT_EQ(excerpt.find('\t'), std::string::npos);
  EXPECT_EQ(excerpt.find('\n'), std::string::npos);
  EXPECT_EQ(excerpt.substr(0, 9), "aaaaaa aa");

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"open failed:\r\n\tno such file", "open failed: no such file"},
      {"a\x01\x1f\x7f" "b\u0085\u009f\u00a0c", "ab\u00a0c"},
      {"bad \xff byte", "bad \uFFFD byte"},
      {std::string(400, '\t'), ""},
      {"\u00e9" + std::string(299, 'x') + "tail", "\u00e9" + std::string(299, 'x')},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(single_line_excerpt(text), expected) << text;

  // OCR recovery keeps 320 characters; the cut still counts characters, not bytes.
  EXPECT_EQ(utf8::count_scalars(single_line_excerpt(long_text, 320)), 320u);
  EXPECT_EQ(single_line_excerpt("\u00e9\u00e9\u00e9x", 2), "\u00e9\u00e9");
}

}  // namespace
}  // namespace tamrel::pdf
