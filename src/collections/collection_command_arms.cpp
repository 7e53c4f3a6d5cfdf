#include "collections/collection_command_arms.h"

#include "collections/collection_inputs.h"
#include "collections/material_ink_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_collection_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<CreateDocumentCollectionInput>(registry, "create_document_collection");
  add_decode_only_arm<UpdateDocumentCollectionInput>(registry, "update_document_collection");
  add_decode_only_arm<DeleteDocumentCollectionInput>(registry, "delete_document_collection");
  add_decode_only_arm<AddDocumentCollectionMembershipInput>(registry, "add_document_collection_membership");
  add_decode_only_arm<MoveDocumentCollectionMembershipInput>(registry, "move_document_collection_membership");
  add_decode_only_arm<RemoveDocumentCollectionMembershipInput>(registry, "remove_document_collection_membership");
  add_decode_only_arm<SetDocumentCollectionRangesInput>(registry, "set_document_collection_ranges");
  add_decode_only_arm<GetMaterialInkInput>(registry, "get_material_ink");
  add_decode_only_arm<ApplyMaterialInkChangesInput>(registry, "apply_material_ink_changes");
}

}  // namespace tamrel
