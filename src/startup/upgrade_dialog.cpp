#include "startup/upgrade_dialog.h"

#include <atomic>
#include <memory>

#include "logging/diagnostic_event.h"
#include "logging/panic_hook.h"
#include "paths/app_paths.h"
#include "startup/close_confirmation.h"
#include "startup/upgrade_progress.h"
#include "startup/window_settings.h"

namespace tamrel {
namespace {

constexpr std::string_view kUpdateOnNextLaunch = "Update on next launch";

constexpr std::string_view kChooseTitle = "Choose how to recover your library";
constexpr std::string_view kChooseMessage =
    "Restore backup returns your library to its state before the update. It does not reinstall the previous "
    "version of Tamrel.\n\n"
    "Try update again lets you schedule another library update for the next launch. It may fail for the same "
    "reason unless the cause has been fixed.\n\n"
    "The next screen explains your choice and asks you to confirm.";
constexpr std::string_view kChooseConfirm = "Restore backup…";
constexpr std::string_view kChooseCancel = "Try update again…";

constexpr std::string_view kRestoreTitle = "Restore your library from the backup?";
constexpr std::string_view kRestoreMessage =
    "Your library will return to the backup made before the update. Cards, edits and study progress added since "
    "then will no longer appear in the library you use.\n\n"
    "Tamrel will keep a separate copy of the library it replaces, so newer work is not deleted from that saved "
    "copy.\n\n"
    "After restoring, Tamrel will close. To use the restored library without updating it, install the previous "
    "compatible version of Tamrel separately.";
constexpr std::string_view kRestoreConfirm = "Restore library";
constexpr std::string_view kRestoreCancel = "Close without restoring";

constexpr std::string_view kRetryTitle = "Try the library update again?";
constexpr std::string_view kRetryMessage =
    "This tries the library update again, not the backup restoration. It does not repair the cause of the earlier "
    "failure.\n\n"
    "Choose Update on next launch only after addressing that cause, such as freeing disk space or installing a "
    "corrected Tamrel version. The update starts when you reopen Tamrel, not now.\n\n"
    "Previous saved copies will be kept. Close without updating leaves this attempt on hold.";

constexpr std::string_view kRestoredNowTitle = "Your library was restored";
constexpr std::string_view kRestoredNowMessage =
    "The backup from before the update is now your library. The replaced library was saved separately.\n\n"
    "Close Tamrel, then install the previous compatible version to use the library without updating it. No "
    "application version was changed by this restore.\n\n"
    "Opening this newer version will ask what you want to do. It will not update the restored library again "
    "unless you choose to try again.";

constexpr std::string_view kScheduledTitle = "Library update scheduled";
constexpr std::string_view kScheduledMessage =
    "No library update has run yet. Close Tamrel now.\n\n"
    "The next time you open Tamrel, it will make a new backup and try to update your library for this version. "
    "Previous saved copies will be kept.\n\n"
    "This does not fix the original problem. Reopen only after its cause has been addressed.";

constexpr std::string_view kFailedTitle = "The recovery step did not finish";
constexpr std::string_view kFailedMessage =
    "Tamrel could not complete your recovery choice. The remaining library and backup files have been kept.\n\n"
    "Close and reopen Tamrel so it can check for interrupted changes. If this message appears again, get help with "
    "the error in the local diagnostic log.\n\n"
    "Do not delete library files or install an older version before recovery finishes.";

std::atomic<TaskPool*> program_recovery_pool{nullptr};

const UpgradeRegistry& upgrades_of(const RecoveryContext& context) {
  return context.upgrades != nullptr ? *context.upgrades : upgrade_registry();
}

// A two-button dialog whose confirming answer runs `on_confirm`; any other answer, dismissing
// it included, runs `on_cancel`.
void ask(Shell& shell, std::string_view title, std::string message, std::string_view confirm, std::string_view cancel,
         std::function<void()> on_confirm, std::function<void()> on_cancel) {
  MessageDialog dialog{.title = std::string(title),
                       .message = std::move(message),
                       .kind = MessageDialogKind::Warning,
                       .buttons = ConfirmationButtons{std::string(confirm), std::string(cancel)}};
  shell.show_message_dialog(std::move(dialog), [confirm = std::string(confirm), on_confirm = std::move(on_confirm),
                                                on_cancel = std::move(on_cancel)](const DialogAnswer& answer) {
    if (answer_confirms_close(answer, confirm)) {
      on_confirm();
    } else {
      on_cancel();
    }
  });
}

void close_application(Shell& shell) { shell.exit_process(kStartupFailureExitStatus); }

void report_failure(Shell& shell, std::string_view error) {
  emit_diagnostic_event(DiagnosticLevel::error, "library.upgrade", "explicit_upgrade_recovery_failed",
                        "The explicit recovery action did not complete.",
                        json::Value(json::Object{{"error", error}}));
  show_closing_message(shell, std::string(kFailedTitle), std::string(kFailedMessage));
}

std::expected<void, std::string> run_action(Shell& shell, const RecoveryContext& context, RecoveryChoice choice) {
  auto directory = shell.application_data_directory();
  if (!directory) return std::unexpected(directory.error().message);
  auto paths = resolve_app_paths(*directory);
  if (!paths) return std::unexpected(paths.error().text());
  const UpgradeRegistry& upgrades = upgrades_of(context);
  if (choice == RecoveryChoice::ScheduleRetry) {
    return upgrades.acknowledge_upgrade_recovery(*paths, context.operation_id);
  }
  // The main window carries the restore's progress in its title while the dialogs are gone.
  (void)shell.show_window(kMainWindowLabel);
  return upgrades.restore_previous_checkpoint(
      *paths, context.operation_id, [&shell](std::string_view text) { emit_library_upgrade_progress(shell, text); });
}

}  // namespace

void set_explicit_recovery_pool(TaskPool* pool) { program_recovery_pool.store(pool); }

void show_closing_message(Shell& shell, std::string title, std::string message) {
  MessageDialog dialog{.title = std::move(title),
                       .message = std::move(message),
                       .kind = MessageDialogKind::Warning,
                       .buttons = std::nullopt,
                       .ok_label = std::string(kCloseTamrelButton)};
  shell.show_message_dialog(std::move(dialog), [&shell](const DialogAnswer&) { close_application(shell); });
}

void show_upgrade_choice(Shell& shell, RecoveryContext context, std::string title, std::string message,
                         bool library_restored) {
  const std::string_view cancel = library_restored ? "Keep restored library" : "Close without updating";
  ask(
      shell, title, std::move(message), kUpdateOnNextLaunch, cancel,
      [&shell, context] { start_explicit_recovery(shell, context, RecoveryChoice::ScheduleRetry); },
      [&shell] { close_application(shell); });
}

void handle_recovery_options_answer(Shell& shell, RecoveryContext context, const DialogAnswer& answer) {
  if (answer_confirms_close(answer, std::string("Recovery options"))) {
    show_recovery_choice(shell, std::move(context));
  } else {
    close_application(shell);
  }
}

void show_recovery_choice(Shell& shell, RecoveryContext context) {
  ask(
      shell, kChooseTitle, std::string(kChooseMessage), kChooseConfirm, kChooseCancel,
      [&shell, context] { confirm_backup_restore(shell, context); },
      [&shell, context] {
        show_upgrade_choice(shell, context, std::string(kRetryTitle), std::string(kRetryMessage), false);
      });
}

void confirm_backup_restore(Shell& shell, RecoveryContext context) {
  ask(
      shell, kRestoreTitle, std::string(kRestoreMessage), kRestoreConfirm, kRestoreCancel,
      [&shell, context] { start_explicit_recovery(shell, context, RecoveryChoice::RestorePreviousLibrary); },
      [&shell] { close_application(shell); });
}

void start_explicit_recovery(Shell& shell, RecoveryContext context, RecoveryChoice choice) {
  auto action = [&shell, context, choice] { run_explicit_recovery(shell, context, choice); };
  TaskPool* pool = context.blocking != nullptr ? context.blocking : program_recovery_pool.load();
  const bool started = pool != nullptr ? pool->spawn(action)
                                       : start_detached_named_thread("tamrel-upgrade-recovery", action);
  if (!started) report_failure(shell, "The recovery task could not be started.");
}

void run_explicit_recovery(Shell& shell, const RecoveryContext& context, RecoveryChoice choice) {
  std::expected<void, std::string> done;
  try {
    done = run_action(shell, context, choice);
  } catch (const std::exception& failure) {
    log_panic();
    done = std::unexpected(std::string("The recovery task failed: ") + failure.what());
  } catch (...) {
    log_panic();
    done = std::unexpected(std::string("The recovery task failed."));
  }
  if (!done) {
    report_failure(shell, done.error());
  } else if (choice == RecoveryChoice::RestorePreviousLibrary) {
    show_closing_message(shell, std::string(kRestoredNowTitle), std::string(kRestoredNowMessage));
  } else {
    show_closing_message(shell, std::string(kScheduledTitle), std::string(kScheduledMessage));
  }
}

void install_upgrade_progress_replay(Shell& shell) {
  if (!shell.managed_state().publish(std::make_shared<UpgradeProgressSlot>())) return;
  shell.listen_frontend_event(std::string(kUpgradeProgressRequestEvent),
                              [&shell](std::string_view) { replay_upgrade_progress(shell); });
}

}  // namespace tamrel
