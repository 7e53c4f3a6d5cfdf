#include "pdf_backend/elements/semantic_elements.h"

#include <cmath>

#include "document_canonical/text_cleaning.h"
#include "pdf_backend/ruled_tables/ruling_helpers.h"

namespace tamrel::pdf {
namespace {

std::optional<std::string> bounded_or_absent(const std::optional<std::string>& text, std::size_t limit) {
  if (!text) return std::nullopt;
  std::string cleaned = document_canonical::clean_bounded_text(*text, limit);
  if (cleaned.empty()) return std::nullopt;
  return cleaned;
}

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0; }
double size_or_zero(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

double clamped_confidence(double value) {
  if (!std::isfinite(value) || value < 0) return 0;
  return value > 1 ? 1 : value;
}

}  // namespace

void find_shadow_tables(std::span<const PdfElement> batch, std::uint64_t first_index,
                        std::span<const PdfElement> all_elements, std::set<std::uint64_t>& shadow_indexes) {
  for (std::size_t position = 0; position < batch.size(); ++position) {
    const PdfElement& table = batch[position];
    if (table.kind != PdfElementKind::table) continue;
    std::string page_text;
    for (const PdfElement& other : all_elements) {
      if (other.kind == PdfElementKind::table || other.page_index != table.page_index) continue;
      if (!page_text.empty()) page_text += ' ';
      page_text += normalize_whitespace(pdf_element_text(other));
    }
    if (table_text_shadows_page_text(pdf_element_text(table), page_text)) {
      shadow_indexes.insert(first_index + position);
    }
  }
}

void convert_pdf_elements(std::span<const PdfElement> batch, std::uint64_t first_index,
                          std::vector<PdfSemanticElement>& out) {
  for (std::size_t position = 0; position < batch.size(); ++position) {
    const PdfElement& element = batch[position];
    PdfSemanticElement record;
    record.element_type = std::string(pdf_element_kind_word(element.kind));
    record.text = pdf_element_text(element);
    const std::size_t entries = std::min(element.heading_path.size(), kHeadingPathEntries);
    for (std::size_t i = 0; i < entries; ++i) {
      std::string entry = document_canonical::clean_bounded_text(element.heading_path[i], kHeadingEntryCharacters);
      if (!entry.empty()) record.heading_path.push_back(std::move(entry));
    }
    record.parent_heading = bounded_or_absent(element.parent_heading, kParentHeadingCharacters);
    record.font_name = bounded_or_absent(element.font_name, kFontNameCharacters);
    record.element_index = first_index + position;
    record.page_number = static_cast<std::uint64_t>(element.page_index) + 1;
    record.bbox_x = finite_or_zero(element.box.x);
    record.bbox_y = finite_or_zero(element.box.y);
    record.bbox_width = size_or_zero(element.box.width);
    record.bbox_height = size_or_zero(element.box.height);
    record.confidence = clamped_confidence(element.confidence);
    if (element.font_size && std::isfinite(*element.font_size)) record.font_size = element.font_size;
    record.is_bold = element.bold;
    record.is_italic = element.italic;
    out.push_back(std::move(record));
  }
}

bool compare_pdf_semantic_elements(const PdfSemanticElement& a, const PdfSemanticElement& b) {
  if (a.page_number != b.page_number) return a.page_number < b.page_number;
  if (a.element_index != b.element_index) return a.element_index < b.element_index;
  return a.element_type < b.element_type;
}

}  // namespace tamrel::pdf
