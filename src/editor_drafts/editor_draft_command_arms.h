// The command arms of the durable editor drafts: `open_editor_draft`, `save_editor_draft`,
// `commit_editor_draft`, `discard_editor_draft` and `list_editor_drafts`, synchronous on the
// commands lane. Each decodes its input record from `input` (list has none), takes the managed
// `Database` (and `AppPaths` for save and discard) and answers the operation's result: one
// EditorDraftRecord for open and save, a list of them for list, null for commit and discard.
// Called from the program's wiring, on the wiring thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_editor_draft_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
