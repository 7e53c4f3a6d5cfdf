#include "pdf_backend/ruled_tables/ruling_helpers.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "base/character_classes.h"
#include "base/utf8.h"

namespace tamrel::pdf {
namespace {

constexpr double kMergePositionTolerance = 1.5;
constexpr double kMergeGapTolerance = 1.5;
constexpr double kDistinctPositionGap = 4.0;
constexpr double kLineTolerance = 0.5;
constexpr double kWordGapRatio = 0.2;
constexpr std::size_t kLongPieceCharacters = 11;

bool before_in_total_order(double a, double b) { return std::strong_order(a, b) < 0; }

bool is_finite_segment(const RulingSegment& s) {
  return std::isfinite(s.position) && std::isfinite(s.start) && std::isfinite(s.end);
}

}  // namespace

bool reads_before(const TextFragment& a, const TextFragment& b) {
  const auto by_y = std::strong_order(b.y, a.y);
  if (by_y != 0) return by_y < 0;
  return before_in_total_order(a.x, b.x);
}

std::optional<std::vector<RulingSegment>> merge_ruling_segments_within(std::span<const RulingSegment> segments,
                                                                       std::size_t max_rulings) {
  std::vector<RulingSegment> sorted;
  sorted.reserve(segments.size());
  for (const RulingSegment& s : segments) {
    if (is_finite_segment(s)) sorted.push_back(s);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const RulingSegment& a, const RulingSegment& b) {
    const auto by_position = std::strong_order(a.position, b.position);
    if (by_position != 0) return by_position < 0;
    return before_in_total_order(a.start, b.start);
  });
  std::vector<RulingSegment> kept;
  for (const RulingSegment& segment : sorted) {
    bool joined = false;
    // Kept rulings are in ascending position, so the backward search can stop at the first
    // ruling that lies more than the tolerance below this one.
    for (std::size_t j = kept.size(); j-- > 0;) {
      RulingSegment& ruling = kept[j];
      if (segment.position - ruling.position > kMergePositionTolerance) break;
      if (std::fabs(ruling.position - segment.position) <= kMergePositionTolerance &&
          ruling.end + kMergeGapTolerance >= segment.start) {
        ruling.end = std::max(ruling.end, segment.end);
        joined = true;
        break;
      }
    }
    if (!joined) {
      if (kept.size() >= max_rulings) return std::nullopt;
      kept.push_back(segment);
    }
  }
  return kept;
}

std::vector<RulingSegment> merge_ruling_segments(std::span<const RulingSegment> segments) {
  return *merge_ruling_segments_within(segments, static_cast<std::size_t>(-1));
}

std::vector<double> distinct_ruling_positions(std::span<const RulingSegment> segments) {
  std::vector<double> positions;
  positions.reserve(segments.size());
  for (const RulingSegment& s : segments) {
    if (std::isfinite(s.position)) positions.push_back(s.position);
  }
  std::stable_sort(positions.begin(), positions.end(), before_in_total_order);
  std::vector<double> distinct;
  for (const double p : positions) {
    if (distinct.empty() || p >= distinct.back() + kDistinctPositionGap) distinct.push_back(p);
  }
  return distinct;
}

std::string normalize_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t offset = 0;
  bool pending_space = false;
  while (offset < text.size()) {
    const std::size_t begin = offset;
    const auto scalar = utf8::decode_next(text, offset);
    if (scalar && unicode::is_white_space(*scalar)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out.append(text.substr(begin, offset - begin));
  }
  return out;
}

std::string join_cell_text(std::span<const TextFragment> fragments) {
  std::vector<const TextFragment*> ordered;
  ordered.reserve(fragments.size());
  for (const TextFragment& f : fragments) ordered.push_back(&f);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TextFragment* a, const TextFragment* b) { return reads_before(*a, *b); });
  std::vector<std::vector<const TextFragment*>> lines;
  for (const TextFragment* f : ordered) {
    if (!lines.empty()) {
      const TextFragment* first = lines.back().front();
      if (std::fabs(f->y - first->y) < kLineTolerance * std::max(f->height, first->height)) {
        lines.back().push_back(f);
        continue;
      }
    }
    lines.push_back({f});
  }
  std::string text;
  for (auto& line : lines) {
    std::stable_sort(line.begin(), line.end(),
                     [](const TextFragment* a, const TextFragment* b) { return before_in_total_order(a->x, b->x); });
    if (!text.empty() && text.back() != '-') text += ' ';
    const TextFragment* previous = nullptr;
    for (const TextFragment* f : line) {
      const std::string_view trimmed = utf8::trim_white_space(f->text);
      if (trimmed.empty()) {
        text += ' ';
        continue;
      }
      if (previous != nullptr &&
          f->x - (previous->x + previous->width) > kWordGapRatio * std::max(f->font_size, 1.0) &&
          (text.empty() || text.back() != ' ')) {
        text += ' ';
      }
      text.append(trimmed);
      previous = f;
    }
  }
  return normalize_whitespace(text);
}

std::optional<CellRegion> cell_region_from_spans(std::span<const TextFragment> fragments) {
  std::string text = join_cell_text(fragments);
  if (text.empty()) return std::nullopt;
  double left = fragments.front().x;
  double bottom = fragments.front().y;
  double right = fragments.front().x + fragments.front().width;
  double top = fragments.front().y + fragments.front().height;
  for (const TextFragment& f : fragments) {
    left = std::fmin(left, f.x);
    bottom = std::fmin(bottom, f.y);
    right = std::fmax(right, f.x + f.width);
    top = std::fmax(top, f.y + f.height);
  }
  return CellRegion{PdfBox{left, bottom, right - left, top - bottom}, std::move(text)};
}

bool centre_lies_in(const PdfBox& box, const PdfBox& region) {
  const double cx = box.x + box.width * 0.5;
  const double cy = box.y + box.height * 0.5;
  return cx >= region.x && cx <= region.x + region.width && cy >= region.y && cy <= region.y + region.height;
}

bool element_lies_in_region(const PdfElement& element, const PdfBox& region, std::uint32_t page_index) {
  if (element.page_index != page_index || element.kind == PdfElementKind::image) return false;
  if (centre_lies_in(element.box, region)) return true;
  if (element.kind != PdfElementKind::table) return false;
  const double overlap_width =
      std::min(element.box.x + element.box.width, region.x + region.width) - std::max(element.box.x, region.x);
  const double overlap_height =
      std::min(element.box.y + element.box.height, region.y + region.height) - std::max(element.box.y, region.y);
  if (!(overlap_width > 0) || !(overlap_height > 0)) return false;
  return 2.0 * overlap_width * overlap_height >= region.width * region.height;
}

void collect_word_bigrams(std::string_view text, WordBigramSet& target) {
  std::optional<std::string> previous;
  std::string word;
  std::size_t word_start = 0;
  bool in_word = false;
  auto finish = [&](std::size_t word_end) {
    if (!in_word) return;
    std::string lowered = unicode::lower_case(text.substr(word_start, word_end - word_start));
    if (previous) target.emplace(std::move(*previous), lowered);
    previous = std::move(lowered);
    in_word = false;
  };
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t begin = offset;
    const auto scalar = utf8::decode_next(text, offset);
    const bool word_character = scalar && unicode::is_alphanumeric(*scalar);
    if (word_character && !in_word) {
      word_start = begin;
      in_word = true;
    } else if (!word_character) {
      finish(begin);
    }
  }
  finish(text.size());
}

bool table_text_shadows_page_text(std::string_view table_text, std::string_view page_text) {
  std::vector<std::string> pieces;
  std::size_t line_start = 0;
  while (line_start <= table_text.size()) {
    std::size_t line_end = table_text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = table_text.size();
    std::string_view line = table_text.substr(line_start, line_end - line_start);
    for (;;) {
      const std::size_t separator = line.find(" | ");
      std::string piece = normalize_whitespace(line.substr(0, separator));
      if (!piece.empty()) pieces.push_back(std::move(piece));
      if (separator == std::string_view::npos) break;
      line.remove_prefix(separator + 3);
    }
    line_start = line_end + 1;
  }
  std::size_t total = 0;
  std::size_t long_total = 0;
  std::size_t found = 0;
  for (const std::string& piece : pieces) {
    const std::size_t characters = utf8::count_scalars(piece);
    total += characters;
    if (characters > kLongPieceCharacters) {
      long_total += characters;
      if (page_text.find(piece) != std::string_view::npos) found += characters;
    }
  }
  if (total == 0 || long_total * 2 < total) return false;
  return found > 199 && found * 10 >= long_total * 9;
}

}  // namespace tamrel::pdf
