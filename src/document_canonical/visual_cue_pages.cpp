#include "document_canonical/visual_cue_pages.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "base/utf8.h"
#include "document_canonical/unicode_text.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::string_view caption_words[] = {"Table", "TABLE", "Figure", "FIGURE", "Fig.", "FIG.", "Chart", "Diagram"};
constexpr double row_tolerance = 2.0;
constexpr std::size_t tabular_spans = 3;  // more than two separated spans
constexpr std::size_t tabular_rows = 2;   // more than one tabular row

bool is_caption_mark(char32_t c) { return c == U'*' || c == U'-' || c == 0x00B7 || c == 0x2013 || c == 0x2022; }

// The text after the leading white space and list marks.
std::string_view after_leading_marks(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    std::size_t next = offset;
    const std::optional<char32_t> c = utf8::decode_next(text, next);
    if (!c || !(is_white_space(*c) || is_caption_mark(*c))) break;
    offset = next;
  }
  return text.substr(offset);
}

bool caption_number_follows(std::string_view rest) {
  std::size_t offset = 0;
  while (offset < rest.size()) {
    if (rest[offset] == ' ' || rest[offset] == '\n') {
      ++offset;
    } else if (rest.substr(offset, 2) == "\xC2\xA0") {  // no-break space
      offset += 2;
    } else {
      break;
    }
  }
  return offset < rest.size() && rest[offset] >= '0' && rest[offset] <= '9';
}

bool has_caption(std::string_view text) {
  const std::string_view rest = after_leading_marks(text);
  for (const std::string_view word : caption_words) {
    if (rest.starts_with(word) && caption_number_follows(rest.substr(word.size()))) return true;
  }
  return false;
}

struct Span {
  double start;
  double end;
};

// The largest number of spans that do not overlap (touching spans do not), taking them by end.
std::size_t separated_spans(std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return std::strong_order(a.end, b.end) < 0; });
  double current_end = -std::numeric_limits<double>::infinity();
  std::size_t count = 0;
  for (const Span& span : spans) {
    if (span.start >= current_end) {
      ++count;
      current_end = span.end;
    }
  }
  return count;
}

bool has_grid(std::span<const CueLine> lines) {
  // A row is known by its first line's lower edge. A new row only starts farther than the
  // tolerance from every existing row, so row edges are more than 2.0 apart and only a few of
  // them can lie near any line: the ordered map finds them without comparing with every row.
  // Lines whose edge is not finite could never join a row, and a row of one line is never
  // tabular, so they are left out.
  std::map<double, std::size_t> rows_by_edge;
  std::vector<std::vector<Span>> rows;
  for (const CueLine& line : lines) {
    if (!(line.width > 0) || !(line.height > 0)) continue;
    const double edge = line.y + line.height;
    if (!std::isfinite(edge)) continue;
    std::optional<std::size_t> joined;
    for (auto it = rows_by_edge.lower_bound(edge - 2 * row_tolerance);
         it != rows_by_edge.end() && it->first <= edge + 2 * row_tolerance; ++it) {
      if (std::abs(it->first - edge) <= row_tolerance && (!joined || it->second < *joined)) joined = it->second;
    }
    if (!joined) {
      joined = rows.size();
      rows.emplace_back();
      rows_by_edge.emplace(edge, *joined);
    }
    rows[*joined].push_back(Span{line.x, line.x + line.width});
  }
  std::size_t tabular = 0;
  for (std::vector<Span>& spans : rows) {
    if (spans.size() >= tabular_spans && separated_spans(spans) >= tabular_spans && ++tabular >= tabular_rows) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool page_has_visual_cue(std::span<const CueLine> lines) {
  for (const CueLine& line : lines) {
    if (has_caption(line.text)) return true;
  }
  return has_grid(lines);
}

std::vector<std::uint64_t> collect_visual_cue_pages(std::map<std::uint64_t, std::vector<CueLine>>&& pages) {
  std::vector<std::uint64_t> cue_pages;
  for (const auto& [page, lines] : pages) {
    if (page_has_visual_cue(lines)) cue_pages.push_back(page);
  }
  pages.clear();
  return cue_pages;
}

}  // namespace tamrel::document_canonical
