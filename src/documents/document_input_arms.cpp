#include "documents/document_input_arms.h"

#include "documents/document_inputs.h"
#include "documents/image_set_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_document_input_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<DeleteDocumentInput>(registry, "delete_document");
  add_decode_only_arm<RenameDocumentInput>(registry, "rename_document");
  add_decode_only_arm<PrepareDocumentInput>(registry, "start_document_preparation");
  add_decode_only_arm<ImportDocumentInput>(registry, "import_document");
  add_decode_only_arm<ReadDocumentSourceAssetInput>(registry, "read_document_source_asset");
  add_decode_only_arm<PublishPreparedExportInput>(registry, "stream_publish_prepared_export");
  add_decode_only_arm<SourceSelectionInput>(registry, "resolve_document_source_selection");
}

void register_image_set_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<InspectImageSetInput>(registry, "inspect_image_set");
  add_decode_only_arm<ImportImageSetInput>(registry, "import_image_set");
  add_decode_only_arm<ImageSetInput>(registry, "get_image_set");
  add_decode_only_arm<ImagePreviewInput>(registry, "get_image_set_preview");
  add_decode_only_arm<SetImageFiltersInput>(registry, "set_image_set_filters");
  add_decode_only_arm<AmendImageSetInput>(registry, "amend_image_set");
  add_decode_only_arm<PrepareImageSetInput>(registry, "prepare_image_set");
  add_decode_only_arm<StageImageFileInput>(registry, "stage_image_collection_file");
  add_decode_only_arm<StageImageFileChunkInput>(registry, "stage_image_collection_file_chunk");
}

}  // namespace tamrel
