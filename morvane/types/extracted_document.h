// ExtractedDocument is the result of one extraction: the plain-text content (always), the
// document in the requested output format (`formatted_content`, never serialised), metadata,
// tables, pages, elements, the structure tree, links, formulas, warnings and the records later
// pipeline stages add. `internal_document` is an independent, unserialised copy of the internal
// document the result was derived from, kept when element output or a custom renderer needs it.
//
// Plain values with deep copies; the caller owns a result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "morvane/types/carried_records.h"
#include "morvane/types/document_structure.h"
#include "morvane/types/element.h"
#include "morvane/types/extracted_image.h"
#include "morvane/types/internal_document.h"
#include "morvane/types/metadata.h"
#include "morvane/types/ocr.h"
#include "morvane/types/optional_box.h"
#include "morvane/types/page.h"
#include "morvane/types/pdf_annotation.h"
#include "morvane/types/shared_records.h"
#include "morvane/types/table.h"

namespace morvane {

enum class ExtractionMethod : std::uint8_t { Native, Ocr, Mixed };
std::string_view extraction_method_name(ExtractionMethod method);  // "native", "ocr", "mixed"

struct ExtractedDocument {
  // The 30 serialised fields, in their order.
  std::string content;
  std::string mime_type;
  Metadata metadata;
  std::optional<ExtractionMethod> extraction_method;
  std::vector<Table> tables;
  DocumentCounts counts;
  std::optional<std::vector<std::string>> detected_languages;
  std::optional<std::vector<LanguageConfidence>> detected_language_confidences;
  std::optional<std::vector<Chunk>> chunks;
  std::optional<std::vector<ExtractedImage>> images;
  std::optional<std::vector<PageContent>> pages;
  std::optional<std::vector<Element>> elements;
  std::optional<DjotContent> djot_content;
  std::optional<std::vector<OcrElement>> ocr_elements;
  std::optional<DocumentStructure> document;
  std::optional<double> quality_score;
  std::vector<ProcessingWarning> processing_warnings;
  std::optional<std::vector<PdfAnnotation>> annotations;
  std::optional<std::vector<ArchiveEntry>> children;
  std::optional<std::vector<ExtractedUri>> uris;
  std::optional<std::vector<DocumentRevision>> revisions;
  std::optional<tamrel::json::Value> structured_output;
  std::optional<std::vector<LlmUsage>> llm_usage;
  std::optional<std::vector<Entity>> entities;
  std::optional<DocumentSummary> summary;
  std::optional<Translation> translation;
  std::optional<std::vector<PageClassification>> page_classifications;
  std::optional<RedactionReport> redaction_report;
  std::vector<Formula> formulas;
  std::vector<PdfFormField> form_fields;

  // Never serialised.
  OptionalBox<InternalDocument> internal_document;
  std::optional<std::string> formatted_content;

  friend bool operator==(const ExtractedDocument&, const ExtractedDocument&) = default;
};

}  // namespace morvane
