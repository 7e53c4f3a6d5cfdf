#include "morvane/types/pdf_annotation.h"

#include <array>

namespace morvane {

std::string_view pdf_annotation_display_name(PdfAnnotationType type) {
  static constexpr std::array<std::string_view, 18> kNames = {
      "Text",   "Highlight", "Link",     "Stamp",    "Underline", "StrikeOut",
      "Squiggly", "Ink",     "Square",   "Circle",   "Polygon",   "PolyLine",
      "Line",   "Caret",     "FileAttachment", "Sound", "Movie",   "Other"};
  return kNames[static_cast<std::size_t>(type)];
}

}  // namespace morvane
