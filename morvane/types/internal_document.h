// InternalDocument is what an extractor produces before derivation: the flat element stream in
// document order and the side lists the elements refer to by index (tables, images), plus links,
// relationships, formulas, warnings, metadata and the parts some extractors prepare themselves
// (pages, OCR elements, a pre-rendered text). Derivation consumes it into an ExtractedDocument.
// internal_document_new gives the starting value; extractors fill it through the
// InternalDocumentBuilder.
//
// Plain values with full, independent copies; one extraction owns a document on one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/types/carried_records.h"
#include "morvane/types/diagram.h"
#include "morvane/types/extracted_image.h"
#include "morvane/types/internal_element.h"
#include "morvane/types/metadata.h"
#include "morvane/types/ocr.h"
#include "morvane/types/page.h"
#include "morvane/types/pdf_annotation.h"
#include "morvane/types/shared_records.h"
#include "morvane/types/table.h"

namespace morvane {

// A document keeps at most this many links; further ones are only counted.
inline constexpr std::size_t kMaxUrisPerDocument = 100000;

struct InternalDocument {
  Metadata metadata;
  std::vector<InternalElement> elements;
  std::vector<InternalRelationship> relationships;
  std::string source_format;
  std::vector<ExtractedImage> images;
  std::vector<Table> tables;
  std::vector<Diagram> diagrams;
  std::vector<ExtractedUri> uris;
  std::uint64_t dropped_uri_count = 0;
  std::string mime_type = "application/octet-stream";
  std::vector<ProcessingWarning> processing_warnings;
  std::vector<PdfFormField> form_fields;
  // Formulas the extractor reports; they come first in the result.
  std::vector<Formula> formulas;
  // Display formulas push_table found in table cells; appended after every other formula.
  std::vector<Formula> table_formulas;
  std::optional<std::vector<ArchiveEntry>> children;
  std::optional<std::vector<PdfAnnotation>> annotations;
  std::optional<std::vector<PageContent>> pages;
  // Text the extractor already produced in the format named by metadata.output_format. It is
  // the plain content when rendering the elements gives nothing, and the formatted content when
  // that format is the one requested.
  std::optional<std::string> pre_rendered_content;
  std::optional<std::vector<OcrElement>> ocr_elements;
  std::optional<std::vector<LlmUsage>> llm_usage;
  std::optional<std::vector<DocumentRevision>> revisions;
  std::optional<std::string> page_marker_format;
  // Render switches: set by the pipeline, read by the renderers, never changed afterwards.
  bool ocr_text_only = false;        // an image with usable OCR text is replaced by that text
  bool append_ocr_text = false;      // an image's usable OCR text is shown with the image
  bool keep_structural_escapes = true;
  bool table_anchors = false;

  friend bool operator==(const InternalDocument&, const InternalDocument&) = default;
};

// An empty document for `source_format` (copied): default metadata, MIME type
// "application/octet-stream", every list empty, every optional part absent.
InternalDocument internal_document_new(std::string_view source_format);

// Appends `uri` while the document holds fewer than kMaxUrisPerDocument links; otherwise
// discards it and counts it in dropped_uri_count.
void push_uri(InternalDocument& document, ExtractedUri uri);

}  // namespace morvane

// The result record and the internal document contain each other through boxes; whoever copies
// or compares one needs both complete.
#include "morvane/types/extracted_document.h"
