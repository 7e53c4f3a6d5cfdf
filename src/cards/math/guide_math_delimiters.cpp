#include "cards/math/guide_math_delimiters.h"

#include <optional>

#include "base/utf8.h"

namespace tamrel::cards {
namespace {

struct Line {
  std::size_t start;
  std::size_t end;  // before the line feed
};

std::size_t leading_spaces(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

// The fence character and run length when the line opens (or could close) a fence.
std::optional<std::pair<char, std::size_t>> fence_of(std::string_view line) {
  const std::size_t indent = leading_spaces(line);
  if (indent >= 4 || indent >= line.size()) return std::nullopt;
  const char c = line[indent];
  if (c != '`' && c != '~') return std::nullopt;
  std::size_t run = 0;
  while (indent + run < line.size() && line[indent + run] == c) ++run;
  if (run < 3) return std::nullopt;
  return std::pair{c, run};
}

bool closes_fence(std::string_view line, char c, std::size_t length) {
  const auto fence = fence_of(line);
  if (!fence || fence->first != c || fence->second < length) return false;
  const std::size_t rest = leading_spaces(line) + fence->second;
  return utf8::is_white_space_only(line.substr(rest));
}

bool escaped(std::string_view text, std::size_t at) {
  std::size_t backslashes = 0;
  while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::vector<MathSpan> run() {
    std::vector<Line> lines;
    for (std::size_t start = 0; start <= text_.size();) {
      std::size_t end = text_.find('\n', start);
      if (end == std::string_view::npos) end = text_.size();
      lines.push_back({start, end});
      start = end + 1;
    }
    std::optional<std::pair<char, std::size_t>> open_fence;
    // Offsets that may hold math: every byte of a line that is not code.
    std::vector<bool> code(text_.size(), false);
    for (const Line& line : lines) {
      const std::string_view content = text_.substr(line.start, line.end - line.start);
      bool is_code = false;
      if (open_fence) {
        is_code = true;
        if (closes_fence(content, open_fence->first, open_fence->second)) open_fence.reset();
      } else if (auto fence = fence_of(content)) {
        is_code = true;
        open_fence = fence;
      } else if (leading_spaces(content) >= 4 || content.starts_with('\t')) {
        is_code = true;
      }
      if (is_code) {
        for (std::size_t i = line.start; i < line.end; ++i) code[i] = true;
      } else {
        mark_code_spans(line, code);
      }
    }
    return scan(code);
  }

 private:
  // An inline code span runs from a run of backquotes to the next run of the same length.
  void mark_code_spans(const Line& line, std::vector<bool>& code) const {
    std::size_t i = line.start;
    while (i < line.end) {
      if (text_[i] != '`') {
        ++i;
        continue;
      }
      std::size_t run = 0;
      while (i + run < line.end && text_[i + run] == '`') ++run;
      std::size_t j = i + run;
      std::optional<std::size_t> close;
      while (j < line.end) {
        if (text_[j] != '`') {
          ++j;
          continue;
        }
        std::size_t other = 0;
        while (j + other < line.end && text_[j + other] == '`') ++other;
        if (other == run) {
          close = j;
          break;
        }
        j += other;
      }
      if (!close) {
        i += run;
        continue;
      }
      for (std::size_t k = i; k < *close + run; ++k) code[k] = true;
      i = *close + run;
    }
  }

  bool opener_at(const std::vector<bool>& code, std::size_t at, std::string_view token) const {
    return !code[at] && text_.substr(at).starts_with(token) && !escaped(text_, at);
  }

  // The next unescaped `token` outside code at or after `from`.
  std::optional<std::size_t> find_closer(const std::vector<bool>& code, std::size_t from, std::string_view token,
                                         bool single_dollar) const {
    for (std::size_t at = text_.find(token, from); at != std::string_view::npos; at = text_.find(token, at + 1)) {
      if (code[at] || escaped(text_, at)) continue;
      if (single_dollar && text_.substr(at).starts_with("$$")) {
        // A single-dollar closer that starts "$$" is passed over, with its second dollar.
        at += 1;
        continue;
      }
      return at;
    }
    return std::nullopt;
  }

  std::vector<MathSpan> scan(const std::vector<bool>& code) const {
    std::vector<MathSpan> spans;
    std::size_t i = 0;
    while (i < text_.size()) {
      struct Pair {
        std::string_view open;
        std::string_view close;
        bool display;
      };
      static constexpr Pair kPairs[] = {{"\\(", "\\)", false}, {"\\[", "\\]", true}, {"$$", "$$", true}, {"$", "$", false}};
      const Pair* pair = nullptr;
      for (const Pair& candidate : kPairs) {
        if (opener_at(code, i, candidate.open)) {
          pair = &candidate;
          break;
        }
      }
      if (pair == nullptr) {
        ++i;
        continue;
      }
      const bool single = pair->open == "$";
      const std::size_t inner_start = i + pair->open.size();
      const auto close = find_closer(code, inner_start, pair->close, single);
      if (!close) {
        if (single) {
          ++i;
          continue;
        }
        return spans;
      }
      const std::string_view inner = text_.substr(inner_start, *close - inner_start);
      const std::size_t after = *close + pair->close.size();
      if (single && (inner.find('\n') != std::string_view::npos || inner.empty() || is_space(inner.front()) ||
                     is_space(inner.back()))) {
        i = after;
        continue;
      }
      if (!utf8::is_white_space_only(inner)) spans.push_back({i, after, inner_start, *close, pair->display});
      i = after;
    }
    return spans;
  }

  std::string_view text_;
};

}  // namespace

std::vector<MathSpan> find_math_delimiters(std::string_view text) { return Scanner(text).run(); }

}  // namespace tamrel::cards
