#include "ui_checkpoints/ui_checkpoint_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "ui_checkpoints/ui_checkpoint_store.h"

namespace tamrel {

void register_ui_checkpoint_command_arms(CommandArmRegistry& registry) {
  add_synchronous_arm(
      registry, "save_ui_checkpoint", CommandStatus::implemented,
      [](const AppPaths& paths, SaveUiCheckpointInput input) { return store_ui_checkpoint(paths, std::move(input)); },
      state<AppPaths>("paths"), argument<SaveUiCheckpointInput>("input"));
  add_synchronous_arm(
      registry, "get_ui_checkpoint", CommandStatus::implemented,
      [](const AppPaths& paths) { return load_ui_checkpoint(paths); }, state<AppPaths>("paths"));
}

}  // namespace tamrel
