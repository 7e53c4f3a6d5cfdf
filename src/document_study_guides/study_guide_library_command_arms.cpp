#include "document_study_guides/study_guide_library_command_arms.h"

#include "document_study_guides/study_guide_library_inputs.h"
#include "document_study_guides/study_guide_overlay_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_study_guide_library_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<ListStudyGuidesInput>(registry, "list_study_guide_page");
  add_decode_only_arm<GetDocumentStudyGuideInput>(registry, "get_document_study_guide");
  add_decode_only_arm<GetDocumentStudyGuideReadingInput>(registry, "get_document_study_guide_reading");
  add_decode_only_arm<OpenDocumentStudyGuideSectionInput>(registry, "open_document_study_guide_section");
  add_decode_only_arm<SetDocumentStudyGuideSectionReadInput>(registry, "set_document_study_guide_section_read");
  add_decode_only_arm<DeleteDocumentStudyGuideInput>(registry, "delete_document_study_guide");
  add_decode_only_arm<SaveStudyGuideOverlayInput>(registry, "save_document_study_guide_overlay");
  add_decode_only_arm<DiscardStudyGuideOverlayInput>(registry, "discard_document_study_guide_overlay");
  add_decode_only_arm<GetCollectionStudyGuideInput>(registry, "get_collection_study_guide");
  add_decode_only_arm<SaveCollectionStudyGuideOverlayInput>(registry, "save_collection_study_guide_overlay");
}

}  // namespace tamrel
