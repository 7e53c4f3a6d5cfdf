#include "library_session/library_session_command.h"

#include "database/database.h"
#include "ipc/dispatch/command_arms.h"
#include "library_session/ui_checkpoint_files.h"
#include "paths/app_paths.h"

namespace tamrel {

Result<SessionStatus> read_library_session(const std::shared_ptr<LibrarySessionState>& session,
                                           const ManagedStateRegistry& states, const RestoreRegistry& restores) {
  auto snapshot = library_session_snapshot(session);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  const bool database_published = states.is_published<database::Database>();
  std::optional<LiveRestoreResult> last_restore;
  if (auto paths = states.lookup<AppPaths>()) {
    auto receipt = restores.read_restore_receipt((*paths)->app_data_dir);
    if (!receipt) return std::unexpected(std::move(receipt.error()));
    last_restore = std::move(*receipt);
  }
  return SessionStatus{
      .generation = snapshot->generation,
      .ready = database_published && snapshot->ready(),
      .restoring = snapshot->restoring,
      .recovery_required = snapshot->recovery_required,
      .last_restore = std::move(last_restore),
  };
}

void register_library_session_command_arms(CommandArmRegistry& registry) {
  add_synchronous_arm(
      registry, "get_library_session", CommandStatus::implemented,
      [](CommandHost& host) { return read_library_session(host.session, host.states); }, host());
  add_synchronous_arm(
      registry, "clear_ui_checkpoint", CommandStatus::implemented,
      [](const AppPaths& paths) { return clear_ui_checkpoint_files(paths); }, state<AppPaths>("paths"));
}

}  // namespace tamrel
