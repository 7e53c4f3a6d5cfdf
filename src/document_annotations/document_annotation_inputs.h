// Input records of the document annotation commands: reading and changing a document's
// annotations, linking a card's note to a mark, and the page commands beside them (a page's
// text, a sharper tile of a page, the annotated PDF export). Decoding checks keys, kinds and
// integer ranges only: page numbers of 0 or below and tiles outside their page reach the
// operations, which judge them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "document_annotations/annotation_change.h"

namespace tamrel {

// `get_document_annotations`.
struct GetDocumentAnnotationsInput {
  std::string document_id;
  friend bool operator==(const GetDocumentAnnotationsInput&, const GetDocumentAnnotationsInput&) = default;
};
constexpr auto describe_json(json::For<GetDocumentAnnotationsInput>) {
  return json::record<GetDocumentAnnotationsInput>(
      "GetDocumentAnnotationsInput", json::required("documentId", &GetDocumentAnnotationsInput::document_id));
}

// `apply_document_annotation_changes`: the changes in the order given.
struct ApplyDocumentAnnotationChangesInput {
  std::string document_id;
  std::vector<AnnotationChange> changes;
  friend bool operator==(const ApplyDocumentAnnotationChangesInput&,
                         const ApplyDocumentAnnotationChangesInput&) = default;
};
constexpr auto describe_json(json::For<ApplyDocumentAnnotationChangesInput>) {
  return json::record<ApplyDocumentAnnotationChangesInput>(
      "ApplyDocumentAnnotationChangesInput",
      json::required("documentId", &ApplyDocumentAnnotationChangesInput::document_id),
      json::required("changes", &ApplyDocumentAnnotationChangesInput::changes));
}

// `link_card_note_to_annotation`.
struct LinkCardNoteToAnnotationInput {
  std::string note_id;
  std::string annotation_id;
  friend bool operator==(const LinkCardNoteToAnnotationInput&, const LinkCardNoteToAnnotationInput&) = default;
};
constexpr auto describe_json(json::For<LinkCardNoteToAnnotationInput>) {
  return json::record<LinkCardNoteToAnnotationInput>(
      "LinkCardNoteToAnnotationInput", json::required("noteId", &LinkCardNoteToAnnotationInput::note_id),
      json::required("annotationId", &LinkCardNoteToAnnotationInput::annotation_id));
}

// `get_document_page_text`.
struct GetDocumentPageTextInput {
  std::string document_id;
  std::int64_t page_number = 0;
  friend bool operator==(const GetDocumentPageTextInput&, const GetDocumentPageTextInput&) = default;
};
constexpr auto describe_json(json::For<GetDocumentPageTextInput>) {
  return json::record<GetDocumentPageTextInput>(
      "GetDocumentPageTextInput", json::required("documentId", &GetDocumentPageTextInput::document_id),
      json::required("pageNumber", &GetDocumentPageTextInput::page_number));
}

// `render_document_page_tile`: a tile of a page drawn at the given whole-page size.
struct RenderDocumentPageTileInput {
  std::string document_id;
  std::int64_t page_number = 0;
  std::uint32_t page_width = 0;
  std::uint32_t page_height = 0;
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const RenderDocumentPageTileInput&, const RenderDocumentPageTileInput&) = default;
};
constexpr auto describe_json(json::For<RenderDocumentPageTileInput>) {
  using R = RenderDocumentPageTileInput;
  return json::record<R>("RenderDocumentPageTileInput", json::required("documentId", &R::document_id),
                         json::required("pageNumber", &R::page_number), json::required("pageWidth", &R::page_width),
                         json::required("pageHeight", &R::page_height), json::required("left", &R::left),
                         json::required("top", &R::top), json::required("width", &R::width),
                         json::required("height", &R::height));
}

// `prepare_annotated_pdf`.
struct PrepareAnnotatedPdfInput {
  std::string document_id;
  std::string operation_id;
  friend bool operator==(const PrepareAnnotatedPdfInput&, const PrepareAnnotatedPdfInput&) = default;
};
constexpr auto describe_json(json::For<PrepareAnnotatedPdfInput>) {
  return json::record<PrepareAnnotatedPdfInput>(
      "PrepareAnnotatedPdfInput", json::required("documentId", &PrepareAnnotatedPdfInput::document_id),
      json::required("operationId", &PrepareAnnotatedPdfInput::operation_id));
}

}  // namespace tamrel
