#include "cards/math/formula_source.h"

#include <array>

#include "base/utf8.h"

namespace tamrel::cards {
namespace {

constexpr std::string_view kFormulaLengthMessage = "A formula must contain between 1 and 16,384 UTF-8 bytes.";

bool is_refused_control(char32_t c) {
  if (c == U'\t' || c == U'\n' || c == U'\r') return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

struct DelimiterPair {
  std::string_view open;
  std::string_view close;
  bool display;
  bool legacy;
};

// Tested in this order at each place; the first that matches wins.
constexpr std::array<DelimiterPair, 5> kPairs{{
    {"\\(", "\\)", false, false},
    {"\\[", "\\]", true, false},
    {"[$$]", "[/$$]", true, false},
    {"[$]", "[/$]", false, false},
    {"[latex]", "[/latex]", false, true},
}};

// True when an even number of backslashes (zero included) stands right before `at`.
bool unescaped_at(std::string_view text, std::size_t at) {
  std::size_t backslashes = 0;
  while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 0;
}

std::size_t find_unescaped(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t at = text.find(needle, from); at != std::string_view::npos; at = text.find(needle, at + 1)) {
    if (unescaped_at(text, at)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::expected<void, std::string> validate_formula_source(std::string_view text) {
  if (text.size() > kFormulaSourceMaxBytes || utf8::is_white_space_only(text)) {
    return std::unexpected(std::string(kFormulaLengthMessage));
  }
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto scalar = utf8::decode_next(text, offset);
    if (scalar && is_refused_control(*scalar)) {
      return std::unexpected(std::string("A formula contains invalid control characters."));
    }
  }
  return {};
}

std::expected<MathSplit, std::string> split_math_delimiters(std::string_view text) {
  MathSplit split;
  std::size_t pending = 0;
  std::size_t scan = 0;
  while (true) {
    const DelimiterPair* pair = nullptr;
    std::size_t open_at = scan;
    // Delimiters are ASCII, so a byte-wise scan lands only on character boundaries.
    for (; open_at < text.size() && pair == nullptr; ++open_at) {
      for (const DelimiterPair& candidate : kPairs) {
        if (text.substr(open_at).starts_with(candidate.open) && unescaped_at(text, open_at)) {
          pair = &candidate;
          break;
        }
      }
      if (pair != nullptr) break;
    }
    if (pair == nullptr) {
      if (pending < text.size()) split.segments.push_back({MathSegment::Kind::Text, false, text.substr(pending)});
      return split;
    }
    const std::size_t inner = open_at + pair->open.size();
    const std::size_t close_at = find_unescaped(text, pair->close, inner);
    if (close_at == std::string_view::npos) {
      split.unclosed = true;
      if (pending < text.size()) split.segments.push_back({MathSegment::Kind::Text, false, text.substr(pending)});
      return split;
    }
    const std::size_t after = close_at + pair->close.size();
    if (pair->legacy) {
      split.legacy_latex = true;
      scan = after;
      continue;
    }
    const std::string_view source = text.substr(inner, close_at - inner);
    if (auto valid = validate_formula_source(source); !valid) return std::unexpected(valid.error());
    if (open_at > pending) {
      split.segments.push_back({MathSegment::Kind::Text, false, text.substr(pending, open_at - pending)});
    }
    split.segments.push_back({MathSegment::Kind::Formula, pair->display, source});
    if (split.segments.size() >= kMathSegmentLimit) {
      return std::unexpected(std::string("Mathematical text contains too many fragments."));
    }
    pending = after;
    scan = after;
  }
}

}  // namespace tamrel::cards
