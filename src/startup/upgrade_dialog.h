// The dialogs that end a start-up whose library upgrade failed, as far as the failure report
// needs them now: the closing message (one button, "Close Tamrel"; however it closes, the
// application exits with status 78), the keep-or-update choice and the answer to the "Library
// update stopped" dialog, and the replay of upgrade progress that setup installs. The choice
// dialogs and the explicit recovery come with the upgrade dialogs themselves; until then the
// choice shows the closing message with the title and text it was given, and every answer to
// the stopped dialog closes the application with status 78.
//
// Any thread; dialogs are shown by the shell without blocking the caller.
#pragma once

#include <string>

#include "platform/shell.h"

namespace tamrel {

inline constexpr int kStartupFailureExitStatus = 78;
inline constexpr std::string_view kCloseTamrelButton = "Close Tamrel";

// What the recovery dialogs carry from one dialog to the next.
struct RecoveryContext {
  std::string operation_id;
};

void show_closing_message(Shell& shell, std::string title, std::string message);

void show_upgrade_choice(Shell& shell, RecoveryContext context, std::string title, std::string message,
                         bool library_restored);

void handle_recovery_options_answer(Shell& shell, RecoveryContext context, const DialogAnswer& answer);

// Registers the replay of the latest upgrade progress for a front end that asks for it.
void install_upgrade_progress_replay(Shell& shell);

}  // namespace tamrel
