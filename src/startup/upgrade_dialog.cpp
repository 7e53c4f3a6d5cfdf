#include "startup/upgrade_dialog.h"

namespace tamrel {

void show_closing_message(Shell& shell, std::string title, std::string message) {
  MessageDialog dialog{.title = std::move(title),
                       .message = std::move(message),
                       .kind = MessageDialogKind::Warning,
                       .buttons = std::nullopt,
                       .ok_label = std::string(kCloseTamrelButton)};
  shell.show_message_dialog(std::move(dialog),
                            [&shell](const DialogAnswer&) { shell.exit_process(kStartupFailureExitStatus); });
}

void show_upgrade_choice(Shell& shell, RecoveryContext, std::string title, std::string message, bool) {
  show_closing_message(shell, std::move(title), std::move(message));
}

void handle_recovery_options_answer(Shell& shell, RecoveryContext, const DialogAnswer&) {
  shell.exit_process(kStartupFailureExitStatus);
}

void install_upgrade_progress_replay(Shell&) {}

}  // namespace tamrel
