#include "editor_drafts/editor_draft_command_arms.h"

#include "editor_drafts/editor_draft_commit.h"
#include "editor_drafts/editor_draft_inputs.h"
#include "editor_drafts/editor_draft_operations.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_editor_draft_command_arms(CommandArmRegistry& registry) {
  add_synchronous_arm(
      registry, "open_editor_draft", CommandStatus::implemented,
      [](const database::Database& database, const OpenEditorDraftInput& input) {
        return open_editor_draft(database, input);
      },
      state<database::Database>("database"), argument<OpenEditorDraftInput>("input"));
  add_synchronous_arm(
      registry, "save_editor_draft", CommandStatus::implemented,
      [](const database::Database& database, const AppPaths& paths, const SaveEditorDraftInput& input) {
        return save_editor_draft(database, paths, input);
      },
      state<database::Database>("database"), state<AppPaths>("paths"), argument<SaveEditorDraftInput>("input"));
  add_synchronous_arm(
      registry, "commit_editor_draft", CommandStatus::implemented,
      [](const database::Database& database, const CommitEditorDraftInput& input) {
        return commit_editor_draft(database, input);
      },
      state<database::Database>("database"), argument<CommitEditorDraftInput>("input"));
  add_synchronous_arm(
      registry, "discard_editor_draft", CommandStatus::implemented,
      [](const database::Database& database, const AppPaths& paths, const DiscardEditorDraftInput& input) {
        return discard_editor_draft(database, paths, input);
      },
      state<database::Database>("database"), state<AppPaths>("paths"), argument<DiscardEditorDraftInput>("input"));
  add_synchronous_arm(
      registry, "list_editor_drafts", CommandStatus::implemented,
      [](const database::Database& database) { return list_editor_drafts(database); },
      state<database::Database>("database"));
}

}  // namespace tamrel
