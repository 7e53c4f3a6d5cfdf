#include "document_study_guide_export/study_guide_pdf_command_arms.h"

#include "document_study_guide_export/study_guide_pdf_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_study_guide_pdf_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<PrepareStudyGuidePdfInput>(registry, "prepare_document_study_guide_pdf");
  add_decode_only_arm<PrepareCollectionStudyGuidePdfInput>(registry, "prepare_collection_study_guide_pdf");
  add_decode_only_arm<GetStudyGuideCanvasInput>(registry, "get_document_study_guide_canvas");
  add_decode_only_arm<GetStudyGuideCanvasInput>(registry, "open_document_study_guide_pdf");
}

}  // namespace tamrel
