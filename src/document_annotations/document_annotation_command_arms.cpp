#include "document_annotations/document_annotation_command_arms.h"

#include "document_annotations/document_annotation_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_document_annotation_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<GetDocumentAnnotationsInput>(registry, "get_document_annotations");
  add_decode_only_arm<ApplyDocumentAnnotationChangesInput>(registry, "apply_document_annotation_changes");
  add_decode_only_arm<LinkCardNoteToAnnotationInput>(registry, "link_card_note_to_annotation");
  add_decode_only_arm<GetDocumentPageTextInput>(registry, "get_document_page_text");
  add_decode_only_arm<RenderDocumentPageTileInput>(registry, "render_document_page_tile");
  add_decode_only_arm<PrepareAnnotatedPdfInput>(registry, "prepare_annotated_pdf");
}

}  // namespace tamrel
