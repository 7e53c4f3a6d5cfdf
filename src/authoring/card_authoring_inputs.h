// Input records of the card authoring commands that take a record beside the editors: staging
// files chosen outside the library for a purpose, clipping a rectangle of a document page into
// an image draft, and deleting the cards of notes. Decoding checks keys and kinds only; the
// clip's geometry, identifiers and the note list are judged by the operations. Plain values;
// any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// What the files chosen outside the library are for.
enum class ExternalImportPurpose { image, pdf_document, document, study_content, library_backup };
constexpr auto describe_json(json::For<ExternalImportPurpose>) {
  return json::enumeration<ExternalImportPurpose>("ExternalImportPurpose",
                                                  {{ExternalImportPurpose::image, "image"},
                                                   {ExternalImportPurpose::pdf_document, "pdf_document"},
                                                   {ExternalImportPurpose::document, "document"},
                                                   {ExternalImportPurpose::study_content, "study_content"},
                                                   {ExternalImportPurpose::library_backup, "library_backup"}});
}

// `stream_select_and_stage_external_import` and `stream_select_and_stage_external_imports`.
struct StageExternalImportInput {
  std::string operation_id;
  ExternalImportPurpose purpose = ExternalImportPurpose::image;
  friend bool operator==(const StageExternalImportInput&, const StageExternalImportInput&) = default;
};
constexpr auto describe_json(json::For<StageExternalImportInput>) {
  return json::record<StageExternalImportInput>("StageExternalImportInput",
                                                json::required("operationId", &StageExternalImportInput::operation_id),
                                                json::required("purpose", &StageExternalImportInput::purpose));
}

// `stage_document_clip`: a rectangle of a page, in the units of the page size given with it.
// The six sizes take any JSON number; integers are taken as floats.
struct StageDocumentClipInput {
  std::string draft_id;
  std::string document_id;
  std::int64_t page_number = 0;
  double page_width = 0;
  double page_height = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const StageDocumentClipInput&, const StageDocumentClipInput&) = default;
};
constexpr auto describe_json(json::For<StageDocumentClipInput>) {
  using R = StageDocumentClipInput;
  return json::record<R>("StageDocumentClipInput", json::required("draftId", &R::draft_id),
                         json::required("documentId", &R::document_id), json::required("pageNumber", &R::page_number),
                         json::required("pageWidth", &R::page_width), json::required("pageHeight", &R::page_height),
                         json::required("x", &R::x), json::required("y", &R::y), json::required("width", &R::width),
                         json::required("height", &R::height));
}

// `delete_cards`: the notes whose cards are deleted.
struct DeleteCardsInput {
  std::vector<std::string> note_ids;
  friend bool operator==(const DeleteCardsInput&, const DeleteCardsInput&) = default;
};
constexpr auto describe_json(json::For<DeleteCardsInput>) {
  return json::record<DeleteCardsInput>("DeleteCardsInput", json::required("noteIds", &DeleteCardsInput::note_ids));
}

}  // namespace tamrel
