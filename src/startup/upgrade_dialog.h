// The dialogs that end a start-up whose library upgrade failed, and the learner's explicit
// recovery. The failure report shows the first dialog; from there:
//  - keep-or-update (show_upgrade_choice: "Your library is restored", "Library update needs
//    attention", and the confirm-retry dialog "Try the library update again?"): "Update on next
//    launch" schedules a retry; anything else ends the application with status 78;
//  - "Library update stopped" (answered through handle_recovery_options_answer): "Recovery
//    options" shows the choose dialog; anything else ends with status 78;
//  - choose ("Choose how to recover your library"): "Restore backup…" shows the confirm-restore
//    dialog; anything else shows the confirm-retry dialog;
//  - confirm-restore ("Restore your library from the backup?"): "Restore library" restores the
//    backup made before the update; anything else ends with status 78.
// Dismissing a dialog counts as its cancelling answer. A confirmed choice runs once, on the
// blocking pool (start_explicit_recovery): it resolves the data directory and the application
// paths, then restores (first showing the main window, whose title carries the progress) or
// records the acknowledgement of a retry, and ends with a closing message ("Your library was
// restored", "Library update scheduled", or, after any failure, one
// "explicit_upgrade_recovery_failed" event and "The recovery step did not finish"). Every closing
// message ends the application with status 78 however it is closed; nothing here opens the
// library or deletes a file.
//
// Any thread; dialogs are shown by the shell without blocking the caller, and answers arrive off
// the user-interface thread.
#pragma once

#include <string>

#include "base/task_runtime.h"
#include "platform/shell.h"
#include "startup/upgrade_registry.h"

namespace tamrel {

inline constexpr int kStartupFailureExitStatus = 78;
inline constexpr std::string_view kCloseTamrelButton = "Close Tamrel";

// What the recovery dialogs carry from one dialog to the next.
struct RecoveryContext {
  // The interrupted upgrade operation the recovery state named.
  std::string operation_id;
  // The recovery operations; null for the process's registry.
  const UpgradeRegistry* upgrades = nullptr;
  // Where the explicit action runs; null for the pool set by set_explicit_recovery_pool, or, when
  // none was set, a thread of its own.
  TaskPool* blocking = nullptr;
};

enum class RecoveryChoice : std::uint8_t { RestorePreviousLibrary, ScheduleRetry };

// The program's blocking pool, set once before start-up.
void set_explicit_recovery_pool(TaskPool* pool);

void show_closing_message(Shell& shell, std::string title, std::string message);

void show_upgrade_choice(Shell& shell, RecoveryContext context, std::string title, std::string message,
                         bool library_restored);

void handle_recovery_options_answer(Shell& shell, RecoveryContext context, const DialogAnswer& answer);

void show_recovery_choice(Shell& shell, RecoveryContext context);
void confirm_backup_restore(Shell& shell, RecoveryContext context);

// Starts run_explicit_recovery off the caller's thread and returns at once.
void start_explicit_recovery(Shell& shell, RecoveryContext context, RecoveryChoice choice);
// Runs the action and shows the closing message it leads to; blocking.
void run_explicit_recovery(Shell& shell, const RecoveryContext& context, RecoveryChoice choice);

// Publishes the empty progress slot and, the first time only, listens for
// "tamrel-library-upgrade-progress-request" to replay the latest progress.
void install_upgrade_progress_replay(Shell& shell);

}  // namespace tamrel
