#include "document_study_guides/document_study_guide.h"

namespace tamrel {

std::string encode_document_study_guide_result(const std::optional<DocumentStudyGuide>& guide) {
  return json::encode(guide);
}

}  // namespace tamrel
