// The reading of LaTeX-style formulas in card text: the one rule a formula source must meet
// before it becomes a formula anywhere in the system, and the split of a text into plain-text
// and formula segments by its delimiters. Failures are sentences without a code; each caller
// wraps them in its own error code. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::cards {

inline constexpr std::size_t kFormulaSourceMaxBytes = 16'384;
// A formula segment may not be this segment of a split or a later one.
inline constexpr std::size_t kMathSegmentLimit = 4'096;

// 1 to 16,384 bytes, not blank (Unicode White_Space), and no control character other than TAB,
// LF and CR. The text is not changed.
std::expected<void, std::string> validate_formula_source(std::string_view text);

struct MathSegment {
  enum class Kind : unsigned char { Text, Formula };
  Kind kind = Kind::Text;
  bool display = false;     // formulas only
  std::string_view source;  // a slice of the input, delimiters excluded
  friend bool operator==(const MathSegment&, const MathSegment&) = default;
};

struct MathSplit {
  std::vector<MathSegment> segments;
  bool unclosed = false;      // an opening delimiter had no closing one
  bool legacy_latex = false;  // a [latex] block was met and kept as plain text
};

// Cuts `text` at \( \), \[ \], [$$] [/$$], [$] [/$] (formulas) and [latex] [/latex] (kept as
// text). A delimiter preceded by an odd number of backslashes is ordinary text. The segments
// view into `text`.
std::expected<MathSplit, std::string> split_math_delimiters(std::string_view text);

}  // namespace tamrel::cards
