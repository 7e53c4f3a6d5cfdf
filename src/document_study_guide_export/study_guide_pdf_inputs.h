// Input records of the study-guide PDF and canvas commands: preparing the PDF of a document's
// guide or of a collection's guide, and fetching a document guide's canvas or opening its PDF
// (one record for both), each in one of four colour themes. The defaulted `theme` and
// `includeAnnotations` refuse null. Plain values; any thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

enum class StudyGuidePdfTheme { navy, sage, slate, plum };
constexpr auto describe_json(json::For<StudyGuidePdfTheme>) {
  return json::enumeration<StudyGuidePdfTheme>("StudyGuidePdfTheme", {{StudyGuidePdfTheme::navy, "navy"},
                                                                      {StudyGuidePdfTheme::sage, "sage"},
                                                                      {StudyGuidePdfTheme::slate, "slate"},
                                                                      {StudyGuidePdfTheme::plum, "plum"}});
}

// `prepare_document_study_guide_pdf`.
struct PrepareStudyGuidePdfInput {
  std::string document_id;
  std::string operation_id;
  bool include_annotations = false;
  StudyGuidePdfTheme theme = StudyGuidePdfTheme::navy;
  friend bool operator==(const PrepareStudyGuidePdfInput&, const PrepareStudyGuidePdfInput&) = default;
};
constexpr auto describe_json(json::For<PrepareStudyGuidePdfInput>) {
  using R = PrepareStudyGuidePdfInput;
  return json::record<R>("PrepareStudyGuidePdfInput", json::required("documentId", &R::document_id),
                         json::required("operationId", &R::operation_id),
                         json::defaulted("includeAnnotations", &R::include_annotations),
                         json::defaulted("theme", &R::theme));
}

// `prepare_collection_study_guide_pdf`.
struct PrepareCollectionStudyGuidePdfInput {
  std::string collection_id;
  std::string operation_id;
  bool include_annotations = false;
  StudyGuidePdfTheme theme = StudyGuidePdfTheme::navy;
  friend bool operator==(const PrepareCollectionStudyGuidePdfInput&,
                         const PrepareCollectionStudyGuidePdfInput&) = default;
};
constexpr auto describe_json(json::For<PrepareCollectionStudyGuidePdfInput>) {
  using R = PrepareCollectionStudyGuidePdfInput;
  return json::record<R>("PrepareCollectionStudyGuidePdfInput", json::required("collectionId", &R::collection_id),
                         json::required("operationId", &R::operation_id),
                         json::defaulted("includeAnnotations", &R::include_annotations),
                         json::defaulted("theme", &R::theme));
}

// `get_document_study_guide_canvas` and `open_document_study_guide_pdf`.
struct GetStudyGuideCanvasInput {
  std::string document_id;
  StudyGuidePdfTheme theme = StudyGuidePdfTheme::navy;
  friend bool operator==(const GetStudyGuideCanvasInput&, const GetStudyGuideCanvasInput&) = default;
};
constexpr auto describe_json(json::For<GetStudyGuideCanvasInput>) {
  return json::record<GetStudyGuideCanvasInput>("GetStudyGuideCanvasInput",
                                                json::required("documentId", &GetStudyGuideCanvasInput::document_id),
                                                json::defaulted("theme", &GetStudyGuideCanvasInput::theme));
}

}  // namespace tamrel
