// The stored form of native PDF elements. find_shadow_tables lists the table elements whose text
// only repeats what the other elements of their page already carry (native extraction drops
// them); convert_pdf_elements turns elements into bounded, sanitised PdfSemanticElement records
// (the rows of document_semantic_elements); compare_pdf_semantic_elements is the order the
// native path sorts them in (stably) before renumbering. Pure, never fail; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "pdf_backend/elements/pdf_element.h"

namespace tamrel::pdf {

struct PdfSemanticElement {
  std::optional<double> font_size;  // finite only
  std::string element_type;
  std::string text;
  std::vector<std::string> heading_path;
  std::optional<std::string> parent_heading;
  std::optional<std::string> font_name;
  std::uint64_t element_index = 0;
  std::uint64_t page_number = 0;  // one-based
  double bbox_x = 0;
  double bbox_y = 0;
  double bbox_width = 0;
  double bbox_height = 0;
  double confidence = 0;
  bool is_bold = false;
  bool is_italic = false;
  friend bool operator==(const PdfSemanticElement&, const PdfSemanticElement&) = default;
};

inline constexpr std::size_t kHeadingPathEntries = 32;
inline constexpr std::size_t kHeadingEntryCharacters = 400;
inline constexpr std::size_t kParentHeadingCharacters = 1'000;
inline constexpr std::size_t kFontNameCharacters = 500;

// Adds first_index + position of every shadow table of `batch` to `shadow_indexes`.
void find_shadow_tables(std::span<const PdfElement> batch, std::uint64_t first_index,
                        std::span<const PdfElement> all_elements, std::set<std::uint64_t>& shadow_indexes);

void convert_pdf_elements(std::span<const PdfElement> batch, std::uint64_t first_index,
                          std::vector<PdfSemanticElement>& out);

// By page number, then element index, then role word (byte order).
bool compare_pdf_semantic_elements(const PdfSemanticElement& a, const PdfSemanticElement& b);

}  // namespace tamrel::pdf
