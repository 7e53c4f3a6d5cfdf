#include "pdf_backend/ruled_tables/ruled_table_replacement.h"

#include <algorithm>
#include <compare>
#include <limits>
#include <optional>
#include <string>

#include "logging/diagnostic_event.h"
#include "pdf_backend/parser/pdf_parser.h"
#include "pdf_backend/ruled_tables/ruling_helpers.h"

namespace tamrel::pdf {
namespace {

constexpr double kOrphanLineSpacing = 1.8;

struct PendingElement {
  PdfElement element;
  double key = 0;  // the top edge of the box
};

bool contains_point(const PdfBox& box, double x, double y) {
  return x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + box.height;
}

}  // namespace

PageGeometrySource page_geometry_of(PdfDocument& document) {
  PageGeometrySource source;
  source.segments = [&document](std::uint32_t page, std::size_t limit) -> std::expected<PageSegments, std::string> {
    auto segments = document.page_segments(page, limit);
    if (!segments) return std::unexpected(std::move(segments.error().text));
    return std::move(*segments);
  };
  source.fragments = [&document](std::uint32_t page) -> std::expected<std::vector<TextFragment>, std::string> {
    auto text = document.page_text(page);
    if (!text) return std::unexpected(std::move(text.error().text));
    return std::move(text->fragments);
  };
  return source;
}

PageTablesOutcome find_page_ruled_tables(const PageGeometrySource& source, std::uint32_t page_index,
                                         const RuledTableLimits& limits) {
  PageTablesOutcome outcome;
  auto segments = source.segments(page_index, limits.segments);
  if (!segments) return outcome;
  if (segments->over_limit || segments->segments.size() > limits.segments) {
    outcome.skipped_limit = kSegmentsLimitName;
    return outcome;
  }
  if (segments->horizontal < 2 || segments->vertical < 2) return outcome;
  auto fragments = source.fragments(page_index);
  if (!fragments) return outcome;
  auto tables = find_ruled_tables_within(segments->segments, *fragments, limits);
  if (!tables) {
    outcome.skipped_limit = tables.error();
    return outcome;
  }
  outcome.tables = std::move(*tables);
  outcome.fragments = std::move(*fragments);
  return outcome;
}

std::size_t replace_page_elements(std::vector<PdfElement>& elements, std::uint32_t page_index,
                                  const std::vector<RuledTable>& tables, const std::vector<TextFragment>& fragments) {
  std::vector<bool> consumed(elements.size(), false);
  std::vector<PdfBox> replaced_boxes;
  std::vector<PendingElement> pending;
  std::size_t put_in = 0;

  for (const RuledTable& table : tables) {
    std::vector<std::size_t> covered;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (element_lies_in_region(elements[i], table.box, page_index)) covered.push_back(i);
    }
    if (covered.empty()) continue;
    WordBigramSet element_pairs;
    for (const std::size_t i : covered) collect_word_bigrams(pdf_element_text(elements[i]), element_pairs);
    WordBigramSet table_pairs;
    for (const auto& row : table.rows) {
      for (const std::string& cell : row) collect_word_bigrams(cell, table_pairs);
    }
    if (table_pairs.empty()) continue;
    std::size_t found = 0;
    for (const WordBigram& pair : table_pairs) {
      if (element_pairs.contains(pair)) ++found;
    }
    // found / |B| below 0.6, in integers so that exactly 0.6 passes.
    if (found * 5 < table_pairs.size() * 3) continue;

    for (const std::size_t i : covered) {
      if (consumed[i]) continue;
      if (elements[i].kind == PdfElementKind::table) replaced_boxes.push_back(elements[i].box);
      consumed[i] = true;
    }
    const PdfElement& first = elements[covered.front()];
    PdfElement rebuilt;
    rebuilt.kind = PdfElementKind::table;
    rebuilt.page_index = page_index;
    rebuilt.box = table.box;
    rebuilt.confidence = 1.0;
    rebuilt.rows = table.rows;
    rebuilt.heading_path = first.heading_path;
    rebuilt.parent_heading = first.parent_heading;
    pending.push_back({std::move(rebuilt), table.box.y + table.box.height});
    ++put_in;
  }

  const auto first_consumed = std::find(consumed.begin(), consumed.end(), true);
  if (first_consumed == consumed.end()) return put_in;

  if (!replaced_boxes.empty()) {
    std::vector<PdfBox> occupied;
    for (const PendingElement& p : pending) occupied.push_back(p.element.box);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (elements[i].page_index == page_index && !consumed[i]) occupied.push_back(elements[i].box);
    }
    std::vector<TextFragment> orphans;
    for (const TextFragment& f : fragments) {
      const double cx = f.x + f.width * 0.5;
      const double cy = f.y + f.height * 0.5;
      const auto in = [cx, cy](const PdfBox& box) { return contains_point(box, cx, cy); };
      if (std::any_of(replaced_boxes.begin(), replaced_boxes.end(), in) &&
          std::none_of(occupied.begin(), occupied.end(), in)) {
        orphans.push_back(f);
      }
    }
    std::stable_sort(orphans.begin(), orphans.end(), reads_before);
    std::vector<std::vector<TextFragment>> groups;
    for (TextFragment& f : orphans) {
      if (!groups.empty()) {
        const TextFragment& last = groups.back().back();
        if (last.y - f.y < kOrphanLineSpacing * std::max(last.height, f.height)) {
          groups.back().push_back(std::move(f));
          continue;
        }
      }
      groups.push_back({std::move(f)});
    }
    for (const auto& group : groups) {
      auto line = cell_region_from_spans(group);
      if (!line) continue;
      PdfElement paragraph;
      paragraph.kind = PdfElementKind::paragraph;
      paragraph.page_index = page_index;
      paragraph.box = line->box;
      paragraph.confidence = 1.0;
      paragraph.text = std::move(line->text);
      const double key = paragraph.box.y + paragraph.box.height;
      pending.push_back({std::move(paragraph), key});
    }
  }

  std::stable_sort(pending.begin(), pending.end(), [](const PendingElement& a, const PendingElement& b) {
    return std::strong_order(b.key, a.key) < 0;
  });
  const std::size_t insert_at = static_cast<std::size_t>(first_consumed - consumed.begin());
  std::vector<PdfElement> rebuilt;
  rebuilt.reserve(elements.size() + pending.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i == insert_at) {
      for (PendingElement& p : pending) rebuilt.push_back(std::move(p.element));
    }
    if (!consumed[i]) rebuilt.push_back(std::move(elements[i]));
  }
  elements = std::move(rebuilt);
  return put_in;
}

std::vector<PdfElement> rebuild_ruled_tables(const PageGeometrySource& source, std::uint64_t page_count,
                                             std::vector<PdfElement> elements, const std::function<bool()>& cancelled,
                                             const RuledTableLimits& limits) {
  std::size_t total = 0;
  for (std::uint64_t page = 0; page < page_count; ++page) {
    if (page > std::numeric_limits<std::uint32_t>::max()) continue;
    if (cancelled && cancelled()) break;
    const auto page_index = static_cast<std::uint32_t>(page);
    PageTablesOutcome outcome = find_page_ruled_tables(source, page_index, limits);
    if (outcome.skipped_limit) {
      log_app_info("pdf_ruled_tables_page_skipped",
                   "page=" + std::to_string(page + 1) + " limit=" + std::string(*outcome.skipped_limit));
      continue;
    }
    if (outcome.tables.empty()) continue;
    total += replace_page_elements(elements, page_index, outcome.tables, outcome.fragments);
  }
  if (total > 0) log_app_info("pdf_ruled_tables_rebuilt", "tables=" + std::to_string(total));
  return elements;
}

}  // namespace tamrel::pdf
