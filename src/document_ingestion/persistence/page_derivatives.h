// PageDerivatives: what the native PDF adapter hands persistence beside the canonical record —
// every page's text and rendered image, the layout elements found on the pages, and the
// page-based semantic chunks cut from them. Plain values; written by write_page_derivatives in
// list order. Any thread may use its own records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::document_ingestion {

struct DerivedPage {
  std::uint64_t page_number = 0;
  std::string plain_text;
  std::string text_sha256;
  std::string render_relative_path;
  std::string render_sha256;
  std::uint64_t render_byte_size = 0;
  friend bool operator==(const DerivedPage&, const DerivedPage&) = default;
};

struct DerivedBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const DerivedBox&, const DerivedBox&) = default;
};

struct DerivedSemanticElement {
  std::uint64_t element_index = 0;
  std::uint64_t page_number = 0;
  std::string element_type;  // as the adapter named it; normalised when stored
  std::string text;
  std::optional<std::string> parent_heading;
  std::vector<std::string> heading_path;
  DerivedBox bounding_box;
  double confidence = 0;
  std::optional<std::string> font_name;
  std::optional<double> font_size;
  bool is_bold = false;
  bool is_italic = false;
  friend bool operator==(const DerivedSemanticElement&, const DerivedSemanticElement&) = default;
};

struct DerivedSemanticChunk {
  std::uint64_t chunk_index = 0;
  std::string text;
  std::string full_text;
  std::vector<std::uint64_t> page_numbers;
  std::vector<DerivedBox> bounding_boxes;
  std::vector<std::string> element_types;
  std::optional<std::string> heading_context;
  std::uint64_t token_estimate = 0;
  bool is_oversized = false;
  friend bool operator==(const DerivedSemanticChunk&, const DerivedSemanticChunk&) = default;
};

struct PageDerivatives {
  std::vector<DerivedPage> pages;
  std::vector<DerivedSemanticElement> elements;
  std::vector<DerivedSemanticChunk> chunks;
  friend bool operator==(const PageDerivatives&, const PageDerivatives&) = default;
};

}  // namespace tamrel::document_ingestion
