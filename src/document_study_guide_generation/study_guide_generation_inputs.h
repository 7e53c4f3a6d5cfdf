// GenerateDocumentStudyGuideInput: the input record of `generate_document_study_guide`, which
// starts the generation of one document's study guide. Plain values; any thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct GenerateDocumentStudyGuideInput {
  std::string document_id;
  friend bool operator==(const GenerateDocumentStudyGuideInput&, const GenerateDocumentStudyGuideInput&) = default;
};
constexpr auto describe_json(json::For<GenerateDocumentStudyGuideInput>) {
  return json::record<GenerateDocumentStudyGuideInput>(
      "GenerateDocumentStudyGuideInput", json::required("documentId", &GenerateDocumentStudyGuideInput::document_id));
}

}  // namespace tamrel
