// PdfAnnotation is one annotation of a PDF page (a note, a highlight, a link...) as the PDF
// extractor found it.
//
// Plain values; any thread may use its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/types/shared_records.h"

namespace morvane {

enum class PdfAnnotationType : std::uint8_t {
  Text,
  Highlight,
  Link,
  Stamp,
  Underline,
  StrikeOut,
  Squiggly,
  Ink,
  Square,
  Circle,
  Polygon,
  PolyLine,
  Line,
  Caret,
  FileAttachment,
  Sound,
  Movie,
  Other,
};

// "Text", "Highlight", ..., "StrikeOut", ..., "Other".
std::string_view pdf_annotation_display_name(PdfAnnotationType type);

struct PdfAnnotation {
  PdfAnnotationType annotation_type = PdfAnnotationType::Text;
  std::optional<std::string> content;
  std::uint32_t page_number = 0;
  std::optional<BoundingBox> bounding_box;
  std::optional<std::string> author;
  std::optional<std::string> modified;
  std::optional<std::string> color;
  std::optional<std::string> subject;
  std::optional<std::vector<double>> quad_points;
  std::optional<std::string> marked_text;

  friend bool operator==(const PdfAnnotation&, const PdfAnnotation&) = default;
};

}  // namespace morvane
