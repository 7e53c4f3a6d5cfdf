// The command `get_library_session` (controls lane, never admitted, its arguments not read) and
// the registration of this folder's command arms: `get_library_session` and `clear_ui_checkpoint`.
// The program's command wiring calls register_library_session_command_arms once, on the wiring
// thread; the arms then run on the lane workers.
#pragma once

#include <memory>

#include "base/command_error.h"
#include "ipc/dispatch/command_arm_registry.h"
#include "library_session/library_session.h"
#include "library_session/restore_registry.h"
#include "platform/managed_state.h"
#include "startup/session_status.h"

namespace tamrel {

// The session as the front end sees it (`NativeLibrarySession`): the snapshot (a damaged
// session answers "library_recovery_required"); `ready` only once `Database` is published and
// neither a restore nor a recovery holds the library; `lastRestore` read through `restores`
// from the data directory once `AppPaths` is published (null before), its failure being the
// answer.
Result<SessionStatus> read_library_session(const std::shared_ptr<LibrarySessionState>& session,
                                           const ManagedStateRegistry& states,
                                           const RestoreRegistry& restores = restore_registry());

void register_library_session_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
