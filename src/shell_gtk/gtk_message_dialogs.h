// Native message dialogs for the shell: a non-modal GtkMessageDialog whose window title is the
// dialog's title, whose text is its message and whose icon is its kind. Custom buttons carry a
// keyboard mnemonic on their first letter (Alt+C "Close tamrel", Alt+K "Keep working"); the
// answer is the label as given, without the mnemonic mark. A dialog without custom buttons has
// one button, "OK" or the label it names, which answers Ok. Escape and the window's close button
// answer Cancel. Return presses the cancelling button of a two-button dialog (so the close
// prompt's default is "Keep working") and the only button of the others.
//
// The pure parts (labels, answers) may run anywhere; showing a dialog runs on the
// user-interface thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/shell.h"

typedef struct _GtkWindow GtkWindow;

namespace tamrel {

// `label` with a mnemonic on its first character; underscores of the label itself are doubled
// so that GTK shows them as they are.
std::string mnemonic_label(std::string_view label);

// The responses of the dialog's buttons.
inline constexpr int kConfirmResponse = 1;
inline constexpr int kCancelButtonResponse = 2;
inline constexpr int kOkResponse = 3;

// What a GTK response of `dialog` answers.
DialogAnswer answer_for_response(const MessageDialog& dialog, int response);

// Builds and shows the dialog; `on_answer` runs on the user-interface thread once, after the
// dialog was destroyed. `parent` may be null.
void present_message_dialog(const MessageDialog& dialog, GtkWindow* parent,
                            std::function<void(DialogAnswer)> on_answer);

}  // namespace tamrel
