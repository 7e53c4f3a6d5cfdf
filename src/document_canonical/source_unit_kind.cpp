#include "document_canonical/source_unit_kind.h"

#include "document_canonical/canonical_errors.h"

namespace tamrel::document_canonical {

std::string_view source_unit_kind_word(SourceUnitKind kind) { return source_unit_kind_words.word(kind); }

std::string_view source_unit_kind_plural(SourceUnitKind kind) {
  switch (kind) {
    case SourceUnitKind::Page:
      return "pages";
    case SourceUnitKind::Slide:
      return "slides";
    case SourceUnitKind::Chapter:
      return "chapters";
    case SourceUnitKind::Section:
      return "sections";
    case SourceUnitKind::Segment:
      return "segments";
    case SourceUnitKind::Image:
      return "images";
    case SourceUnitKind::TimeSegment:
      return "time segments";
  }
  return "units";
}

Result<SourceUnitKind> parse_source_unit_kind(std::string_view word) {
  if (const auto kind = source_unit_kind_words.find(word)) return *kind;
  if (word == "block") return SourceUnitKind::Section;
  return std::unexpected(invalid_document_source_unit());
}

}  // namespace tamrel::document_canonical
