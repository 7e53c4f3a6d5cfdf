#include "cards/math/formula_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrel::cards {
namespace {

constexpr const char* kLength = "A formula must contain between 1 and 16,384 UTF-8 bytes.";
constexpr const char* kControl = "A formula contains invalid control characters.";

std::string formula_outcome(std::string_view text) {
  auto valid = validate_formula_source(text);
  return valid ? "ok" : valid.error();
}

TEST(FormulaSource, SourceRules) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x^2", "ok"},          {"", kLength},          {" \t\u3000", kLength}, {std::string(16'384, 'x'), "ok"},
      {std::string(16'385, 'x'), kLength}, {"a\tb\nc\r", "ok"}, {"a\u0085", kControl}, {std::string("a\0b", 3), kControl},
      {"a\x7f", kControl},    {" x ", "ok"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(formula_outcome(text), expected) << text;
}

// Segments written as "T:text" or "I:source" / "D:source".
std::vector<std::string> described(const MathSplit& split) {
  std::vector<std::string> out;
  for (const MathSegment& segment : split.segments) {
    const char* tag = segment.kind == MathSegment::Kind::Text ? "T:" : (segment.display ? "D:" : "I:");
    out.push_back(tag + std::string(segment.source));
  }
  return out;
}

TEST(CardMathDelimiters, SplitTable) {
  struct Case {
    std::string text;
    std::vector<std::string> segments;
    bool unclosed = false;
    bool legacy = false;
  };
  const std::vector<Case> cases = {
      {"a \\( x \\) b", {"T:a ", "I: x ", "T: b"}},
      {"\\[x\\]\\(y\\)", {"D:x", "I:y"}},
      {"a \\\\(x\\) b", {"T:a \\\\(x\\) b"}},
      {"a \\\\\\(x\\) b", {"T:a \\\\", "I:x", "T: b"}},
      {"\\(a\\\\)b\\)", {"I:a\\\\)b"}},
      {"[$$]a[/$$]", {"D:a"}},
      {"[$]a[/$]", {"I:a"}},
      {"x [latex]\\foo[/latex] y", {"T:x [latex]\\foo[/latex] y"}, false, true},
      {"a \\( b \\[c\\]", {"T:a \\( b \\[c\\]"}, true},
      {"plain", {"T:plain"}},
  };
  for (const Case& c : cases) {
    auto split = split_math_delimiters(c.text);
    ASSERT_TRUE(split) << c.text << ": " << split.error();
    EXPECT_EQ(described(*split), c.segments) << c.text;
    EXPECT_EQ(split->unclosed, c.unclosed) << c.text;
    EXPECT_EQ(split->legacy_latex, c.legacy) << c.text;
  }
  EXPECT_EQ(split_math_delimiters("a \\( \\) b").error(), kLength);
  EXPECT_EQ(split_math_delimiters("\\(" + std::string(16'385, 'x') + "\\)").error(), kLength);
}

TEST(CardMathDelimiters, SegmentLimit) {
  const auto formulas = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "w \\(x\\)";
    return text;
  };
  auto under = split_math_delimiters(formulas(2'047));
  ASSERT_TRUE(under);
  EXPECT_EQ(under->segments.size(), 4'094u);
  EXPECT_EQ(split_math_delimiters(formulas(2'048)).error(), "Mathematical text contains too many fragments.");
}

}  // namespace
}  // namespace tamrel::cards
