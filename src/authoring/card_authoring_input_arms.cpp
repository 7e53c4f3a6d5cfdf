#include "authoring/card_authoring_input_arms.h"

#include "authoring/card_authoring_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_card_authoring_input_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<StageExternalImportInput>(registry, "stream_select_and_stage_external_import");
  add_decode_only_arm<StageExternalImportInput>(registry, "stream_select_and_stage_external_imports");
  add_decode_only_arm<StageDocumentClipInput>(registry, "stage_document_clip");
  add_decode_only_arm<DeleteCardsInput>(registry, "delete_cards");
}

}  // namespace tamrel
