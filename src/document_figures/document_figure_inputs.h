// Input records of the document figure commands: finding, reading and listing a document's
// figures (one record for all three), hiding a figure, and choosing whether a document's figures
// are used as images. Plain values; any thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

// `find_document_figures`, `read_document_figures` and `get_document_figures`.
struct DocumentFiguresInput {
  std::string document_id;
  friend bool operator==(const DocumentFiguresInput&, const DocumentFiguresInput&) = default;
};
constexpr auto describe_json(json::For<DocumentFiguresInput>) {
  return json::record<DocumentFiguresInput>("DocumentFiguresInput",
                                            json::required("documentId", &DocumentFiguresInput::document_id));
}

// `set_document_figure_hidden`.
struct SetDocumentFigureHiddenInput {
  std::string document_id;
  std::string figure_id;
  bool hidden = false;
  friend bool operator==(const SetDocumentFigureHiddenInput&, const SetDocumentFigureHiddenInput&) = default;
};
constexpr auto describe_json(json::For<SetDocumentFigureHiddenInput>) {
  return json::record<SetDocumentFigureHiddenInput>(
      "SetDocumentFigureHiddenInput", json::required("documentId", &SetDocumentFigureHiddenInput::document_id),
      json::required("figureId", &SetDocumentFigureHiddenInput::figure_id),
      json::required("hidden", &SetDocumentFigureHiddenInput::hidden));
}

// `set_document_figures_use_images`.
struct SetDocumentFiguresUseImagesInput {
  std::string document_id;
  bool use_images = false;
  friend bool operator==(const SetDocumentFiguresUseImagesInput&, const SetDocumentFiguresUseImagesInput&) = default;
};
constexpr auto describe_json(json::For<SetDocumentFiguresUseImagesInput>) {
  return json::record<SetDocumentFiguresUseImagesInput>(
      "SetDocumentFiguresUseImagesInput", json::required("documentId", &SetDocumentFiguresUseImagesInput::document_id),
      json::required("useImages", &SetDocumentFiguresUseImagesInput::use_images));
}

}  // namespace tamrel
