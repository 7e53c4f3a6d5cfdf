#include "startup/startup_failure_report.h"

#include <chrono>

#include "base/json/json.h"
#include "database/ownership_lock.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_log.h"
#include "logging/standard_error.h"
#include "paths/app_paths.h"
#include "startup/read_only_admission.h"
#include "startup/startup_stage.h"
#include "startup/upgrade_dialog.h"

namespace tamrel {
namespace {

constexpr std::string_view kMainWindow = "main";
constexpr auto kFlushLimit = std::chrono::milliseconds(500);

struct PlainFailureKind {
  DiagnosticLevel level;
  std::string_view event;
  std::string_view reason_code;
  std::string_view log_message;
  MessageDialogKind dialog_kind;
  std::string_view title;
  std::string_view message;  // empty for the pre-public kind, whose text is built
};

constexpr PlainFailureKind kLibraryInUse{
    DiagnosticLevel::error, "application_startup_blocked", "library_already_open",
    "tamrel could not finish native startup.", MessageDialogKind::Error, "This library is already open",
    "Another Tamrel process owns this library. Close that instance before reopening it. The library and any pending "
    "restore were left unchanged. Do not delete the ownership lock file."};

constexpr PlainFailureKind kPrePublic{
    DiagnosticLevel::warn, "application_startup_blocked", "pre_public_database_requires_manual_recovery",
    "tamrel startup is blocked because the database is outside the current public lineage.",
    MessageDialogKind::Warning, "Pre-public data needs manual recovery", ""};

constexpr PlainFailureKind kNativeFailure{
    DiagnosticLevel::error, "application_startup_failed", "native_startup_failed",
    "tamrel could not finish native startup.", MessageDialogKind::Error, "tamrel could not start",
    "tamrel could not finish native startup. Your library was not intentionally reset. Review the local diagnostics "
    "and restart the application after correcting the reported problem."};

constexpr std::string_view kCannotVerifyTitle = "Tamrel cannot verify the recovery information";
constexpr std::string_view kCannotVerifyMessage =
    "Tamrel could not verify the saved information about this library update, so it cannot safely offer a restore or "
    "another update.\n\nClose Tamrel and get help with the error in the local diagnostic log. Keep all library and "
    "backup files. Do not reset the library or install an older version until recovery has been checked.";
constexpr std::string_view kCannotOpenTitle = "This version cannot open the library";
constexpr std::string_view kCannotOpenMessage =
    "Tamrel could not safely open this library. No library update was started.\n\nClose Tamrel and use a version that "
    "supports this library. Keep the library and its backup files; do not reset or delete them.\n\nThe local "
    "diagnostic log contains the error needed to investigate.";
constexpr std::string_view kCouldNotStartTitle = "Library update could not start";
constexpr std::string_view kCouldNotStartMessage =
    "Tamrel could not prepare the library update.\n\nClose Tamrel and check the cause before trying again. The local "
    "diagnostic log contains the error. Keep your library and backup files; do not reset or delete them.";
constexpr std::string_view kUnresolvedTitle = "Library recovery is not finished";
constexpr std::string_view kUnresolvedMessage =
    "Tamrel has not yet confirmed which saved library copy it can safely open. It cannot offer an update or restore "
    "choice yet.\n\nClose and reopen Tamrel so it can finish checking the interrupted changes. If this message appears "
    "again, get help with the error before continuing.\n\nDo not install an older version of Tamrel yet. Keep all "
    "library and backup files.";
constexpr std::string_view kRestoredTitle = "Your library is restored";
constexpr std::string_view kRestoredMessage =
    "Your library has been restored from the backup made before the update. This version of Tamrel needs to update it "
    "before you can study.\n\nKeep restored library: close without changing it. Install the previous compatible "
    "version of Tamrel to use it as it is.\n\nUpdate on next launch: try the library update again when you reopen "
    "Tamrel. This is optional. It may fail again unless the original problem has been fixed.";
constexpr std::string_view kStoppedTitle = "Library update stopped";
constexpr std::string_view kStoppedMessage =
    "Tamrel could not finish updating your library. Your saved library copies have been kept.\n\nRecovery options "
    "lets you restore the backup from before the update or choose to try the library update again. Neither happens "
    "until you confirm.\n\nClose Tamrel leaves the library and saved copies as they are.";
constexpr std::string_view kAttentionTitle = "Library update needs attention";
constexpr std::string_view kAttentionMessage =
    "This library update needs attention. A completed backup from this attempt is not available in this dialog.\n\n"
    "Close without updating keeps the existing library files. Check the cause before trying again, such as low disk "
    "space or an Tamrel error.\n\nUpdate on next launch makes a new backup attempt when you reopen Tamrel. The library "
    "will not be updated unless that backup is verified.";

void hide_main_window(Shell& shell) {
  if (shell.has_window(kMainWindow)) (void)shell.hide_window(kMainWindow);
}

std::optional<std::string> data_directory_text(const Shell& shell) {
  auto directory = shell.application_data_directory();
  if (!directory) return std::nullopt;
  return directory->string();
}

std::string quoted_for_shell(std::string_view text) {
  if (text.find_first_of("\"$`\\") == std::string_view::npos) return "\"" + std::string(text) + "\"";
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

void report_plain_failure(Shell& shell, std::string_view failure_text, const StartupFailure& failure) {
  const PlainFailureKind& kind = failure.detail.starts_with(database::kLibraryInUseMarker) ? kLibraryInUse
                                 : failure.detail.starts_with(kPrePublicMarker)            ? kPrePublic
                                                                                           : kNativeFailure;
  std::string message(kind.message);
  if (&kind == &kPrePublic) message = pre_public_recovery_text(data_directory_text(shell));
  hide_main_window(shell);
  emit_diagnostic_event(kind.level, "app.startup", kind.event, kind.log_message,
                        json::Value(json::Object{{"reasonCode", kind.reason_code},
                                                 {"startupStage", failure.stage ? json::Value(*failure.stage)
                                                                                : json::Value(nullptr)}}));
  flush_diagnostic_log(kFlushLimit);
  if (&kind == &kPrePublic) {
    write_standard_error_line(
        "tamrel startup blocked: pre-public data requires manual recovery; the database was left unchanged.");
  } else {
    write_standard_error_line("tamrel startup blocked: " + std::string(failure_text));
  }
  MessageDialog dialog{.title = std::string(kind.title), .message = std::move(message), .kind = kind.dialog_kind};
  shell.show_message_dialog(std::move(dialog),
                            [&shell](const DialogAnswer&) { shell.exit_process(kStartupFailureExitStatus); });
}

std::expected<std::optional<UpgradeRecoveryStatus>, std::string> read_recovery_state(
    Shell& shell, const UpgradeRegistry& upgrades) {
  auto directory = shell.application_data_directory();
  if (!directory) return std::unexpected(directory.error().message);
  auto paths = resolve_app_paths(*directory);
  if (!paths) return std::unexpected(paths.error().text());
  return upgrades.read_upgrade_recovery_status(*paths);
}

void report_upgrade_failure(Shell& shell, std::string_view failure_text, const std::string& stage,
                            const UpgradeRegistry& upgrades) {
  emit_diagnostic_event(DiagnosticLevel::error, "library.upgrade", "library_upgrade_blocked",
                        "The library upgrade or recovery stopped before ordinary commands were admitted.",
                        json::Value(json::Object{{"startupStage", stage}}));
  write_standard_error_line("Tamrel library update blocked: " + std::string(failure_text));
  flush_diagnostic_log(kFlushLimit);
  hide_main_window(shell);

  auto state = read_recovery_state(shell, upgrades);
  if (!state) {
    emit_diagnostic_event(DiagnosticLevel::error, "library.upgrade", "upgrade_recovery_metadata_invalid",
                          "The library recovery UI could not validate its operation metadata.",
                          json::Value(json::Object{{"error", state.error()}}));
    show_closing_message(shell, std::string(kCannotVerifyTitle), std::string(kCannotVerifyMessage));
    return;
  }
  if (!*state) {
    if (stage == startup_stage_name(StartupStage::UpgradePreflight)) {
      show_closing_message(shell, std::string(kCannotOpenTitle), std::string(kCannotOpenMessage));
    } else {
      show_closing_message(shell, std::string(kCouldNotStartTitle), std::string(kCouldNotStartMessage));
    }
    return;
  }
  const UpgradeRecoveryStatus& recovery = **state;
  RecoveryContext context{.operation_id = recovery.operation_id, .upgrades = &upgrades};
  if (recovery.unresolved) {
    show_closing_message(shell, std::string(kUnresolvedTitle), std::string(kUnresolvedMessage));
  } else if (recovery.pre_update_library_restored) {
    show_upgrade_choice(shell, std::move(context), std::string(kRestoredTitle), std::string(kRestoredMessage), true);
  } else if (!recovery.checkpoint_retained) {
    show_upgrade_choice(shell, std::move(context), std::string(kAttentionTitle), std::string(kAttentionMessage), false);
  } else {
    MessageDialog dialog{.title = std::string(kStoppedTitle),
                         .message = std::string(kStoppedMessage),
                         .kind = MessageDialogKind::Warning,
                         .buttons = ConfirmationButtons{"Recovery options", std::string(kCloseTamrelButton)}};
    shell.show_message_dialog(std::move(dialog), [&shell, context = std::move(context)](const DialogAnswer& answer) {
      handle_recovery_options_answer(shell, context, answer);
    });
  }
}

}  // namespace

std::string pre_public_recovery_text(const std::optional<std::string>& data_directory) {
  const std::string directory = quoted_for_shell(data_directory.value_or("<application data directory>"));
  return "This build uses tamrel's current public database lineage. The existing non-public database was left "
         "unchanged.\n\n"
         "Automatic pre-public conversion has been retired from normal startup. The database was left unchanged.\n\n"
         "To explicitly recover an exact final-v26 library in place from a source checkout, run:\n\n"
         "bash ./scripts/transition-pre-public-data.sh --data-dir " +
         directory +
         " --confirm\n\n"
         "To recover a separate archived v26 directory, add:\n\n"
         "--source-backup \"<timestamped pre-public backup directory>\"\n\n"
         "To intentionally archive this library and start empty instead, run:\n\n"
         "./scripts/reset-pre-public-data.sh --data-dir " +
         directory + " --confirm-empty-library";
}

void report_startup_failure(Shell& shell, std::string_view failure_text, const UpgradeRegistry& upgrades) {
  const StartupFailure failure = split_startup_failure(failure_text);
  if (failure.stage && failure.stage->starts_with("upgrade_") && !failure.detail.starts_with(kPrePublicMarker)) {
    report_upgrade_failure(shell, failure_text, *failure.stage, upgrades);
    return;
  }
  report_plain_failure(shell, failure_text, failure);
}

}  // namespace tamrel
