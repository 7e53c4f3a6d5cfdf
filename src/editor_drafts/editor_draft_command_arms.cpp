#include "editor_drafts/editor_draft_command_arms.h"

#include "editor_drafts/editor_draft_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_editor_draft_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<OpenEditorDraftInput>(registry, "open_editor_draft");
  add_decode_only_arm<SaveEditorDraftInput>(registry, "save_editor_draft");
}

}  // namespace tamrel
