// The answer to the close confirmation. When the main window is asked to close while study
// work runs, the close guard holds the close, sets the process-wide flag close_prompt_open()
// with an exchange (opening a dialog only when it was clear), shows the dialog "Study
// processing is still running" through the shell (which shows it on its user-interface thread
// without blocking) and starts handle_close_confirmation_answer on a thread of its own.
//
// That thread waits for the answer, clears the flag with a plain store, records the new
// lifecycle phase and emits it as "tamrel-lifecycle", and on confirmation asks the shell to
// destroy the window (the user-interface thread does it; this thread does not wait for it).
// It never runs on the user-interface thread, shows nothing and logs nothing.
#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/lifecycle.h"
#include "platform/shell.h"

namespace tamrel {

// True while a close confirmation is open; at most one is open at a time.
std::atomic<bool>& close_prompt_open();

struct CloseConfirmationCapture {
  // The window whose close was held.
  std::string window_label;
  // The dialog's answer, still to come. A dialog that goes away without one counts as
  // dismissed.
  std::future<DialogAnswer> answer;
  // The confirming button's text ("Close tamrel"), or none for a dialog without custom buttons.
  std::optional<std::string> confirming_label;
  std::shared_ptr<LifecycleRecorder> lifecycle;
  // Outlives the answer thread (the shell lives as long as the process).
  Shell* shell = nullptr;
};

// Yes and OK confirm; No and Cancel decline; a custom button's text confirms exactly when it
// equals the confirming label byte for byte, or, without a confirming label, when it is "Ok".
bool answer_confirms_close(const DialogAnswer& answer, const std::optional<std::string>& confirming_label);

void handle_close_confirmation_answer(CloseConfirmationCapture captured);

}  // namespace tamrel
