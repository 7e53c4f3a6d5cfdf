#include "cards/math/guide_math_delimiters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrel::cards {
namespace {

// The inner texts of the spans, display ones marked with "D:".
std::vector<std::string> inners(std::string_view text) {
  std::vector<std::string> out;
  for (const MathSpan& span : find_math_delimiters(text)) {
    EXPECT_LE(span.outer_start, span.inner_start);
    EXPECT_LE(span.inner_end, span.outer_end);
    out.push_back((span.display ? "D:" : "") + std::string(text.substr(span.inner_start, span.inner_end - span.inner_start)));
  }
  return out;
}

TEST(GuideMathDelimiters, SpansOutsideCode) {
  struct Case {
    std::string text;
    std::vector<std::string> spans;
  };
  const std::vector<Case> cases = {
      {"a \\(x\\) b \\[y\\] $$z$$ $w$", {"x", "D:y", "D:z", "w"}},
      {"$$a\nb$$", {"D:a\nb"}},
      // "$5 and $" ends with a space: not math, and scanning resumes after its closing dollar.
      {"cost $5 and $6", {}},
      {"cost $5 and $6 $7$", {"7"}},
      {"a $ x$ b $y$", {"y"}},
      {"a $x\ny$ $z$", {"z"}},
      {"price $5", {}},
      {"\\$x$ $y$", {}},
      {"\\$x $y$", {"y"}},
      {"\\\\(x\\)", {}},
      {"$a$$b$ $c$", {"a$$b", "c"}},
      {"$$ $$ $x$", {"x"}},
      {"\\(x", {}},
      {"\\(x $y$", {}},
      {"$$x $y$", {}},
      {"`$x$` $y$", {"y"}},
      {"``a ` $x$`` $y$", {"y"}},
      {"```\n$x$\n```\n$y$", {"y"}},
      {"~~~~\n$x$\n~~~\n$z$\n~~~~~\n$y$", {"y"}},
      {"    $x$\n\t$z$\n$y$", {"y"}},
      {"   ```\n$x$\n   ```  \n$y$", {"y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(inners(c.text), c.spans) << c.text;

  const auto spans = find_math_delimiters("ab \\(x\\)");
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0], (MathSpan{3, 8, 5, 6, false}));
}

}  // namespace
}  // namespace tamrel::cards
