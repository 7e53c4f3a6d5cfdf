// The desktop shell as the rest of the back end sees it: the application's directories, its
// windows by label, events to and from the front end, native message dialogs, the
// user-interface thread, the managed-state registry, the opener, and ending the process.
// Two shells implement it: the GTK shell of the desktop program and HeadlessShell (tests and
// the headless runner).
//
// Threads: every member may be called from any thread. Work that must happen on the
// user-interface thread (window changes, showing a dialog) is handed to that thread and not
// awaited, so no call blocks on the event loop. Dialog answers and front-end event handlers
// never run while the caller's call is still inside the shell.
//
// The shell holds no access policy: direct front-end calls of shell operations go through the
// application's router (startup/shell_operation_router.h), which checks the access table and
// the opener's scope before any handler, and so before open_url, runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "platform/managed_state.h"

namespace tamrel {

enum class MessageDialogKind : std::uint8_t { Info, Warning, Error };

std::string_view message_dialog_kind_text(MessageDialogKind kind);

// A confirming and a cancelling button with the application's own labels.
struct ConfirmationButtons {
  std::string confirm_label;
  std::string cancel_label;
  friend bool operator==(const ConfirmationButtons&, const ConfirmationButtons&) = default;
};

struct MessageDialog {
  std::string title;
  std::string message;
  MessageDialogKind kind = MessageDialogKind::Info;
  // None: one button, the plain OK button or the one `ok_label` names.
  std::optional<ConfirmationButtons> buttons;
  // The text of the single button of a dialog without `buttons` (pressing it answers Ok); none
  // for the shell's own "Ok".
  std::optional<std::string> ok_label;
  friend bool operator==(const MessageDialog&, const MessageDialog&) = default;
};

// What a message dialog answered: one of the standard answers or the text of a custom button.
// A dialog closed without pressing a button answers Cancel.
class DialogAnswer {
 public:
  enum class Kind : std::uint8_t { Yes, No, Ok, Cancel, Custom };

  static DialogAnswer yes() { return DialogAnswer(Kind::Yes, {}); }
  static DialogAnswer no() { return DialogAnswer(Kind::No, {}); }
  static DialogAnswer ok() { return DialogAnswer(Kind::Ok, {}); }
  static DialogAnswer cancel() { return DialogAnswer(Kind::Cancel, {}); }
  static DialogAnswer custom(std::string label) { return DialogAnswer(Kind::Custom, std::move(label)); }

  [[nodiscard]] Kind kind() const { return kind_; }
  // The custom button's text; empty for the standard answers.
  [[nodiscard]] const std::string& custom_label() const { return custom_label_; }
  // "Yes", "No", "Ok", "Cancel", or the custom button's text.
  [[nodiscard]] std::string text() const;

  friend bool operator==(const DialogAnswer&, const DialogAnswer&) = default;

 private:
  DialogAnswer(Kind kind, std::string label) : kind_(kind), custom_label_(std::move(label)) {}
  Kind kind_;
  std::string custom_label_;
};

// Raw window-icon pixels: 8-bit red, green, blue, alpha per pixel, row by row. A view; the
// shell copies what it keeps.
struct RgbaPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> bytes;
};

enum class CloseRequestAnswer : std::uint8_t { Allow, Prevent };

using FrontendEventHandler = std::function<void(std::string_view payload_json)>;
using FrontendListenerId = std::uint64_t;

class Shell {
 public:
  virtual ~Shell() = default;

  // Directories.
  virtual Result<std::filesystem::path> application_data_directory() const = 0;
  virtual std::optional<std::filesystem::path> resource_directory() const = 0;

  // Windows by label. Changes are handed to the user-interface thread and not awaited; an
  // error means the request could not be handed over (no such window, event loop gone).
  virtual bool has_window(std::string_view label) const = 0;
  virtual Result<void> set_window_title(std::string_view label, std::string_view title) = 0;
  virtual Result<void> set_window_icon(std::string_view label, RgbaPixels icon) = 0;
  virtual Result<void> hide_window(std::string_view label) = 0;
  virtual Result<void> show_window(std::string_view label) = 0;
  // Destroys the window without raising a close request, so no close handler runs.
  virtual Result<void> destroy_window(std::string_view label) = 0;
  // Called on the user-interface thread for every close request of a window (not for
  // destroy_window); Prevent keeps the window open. One handler; a later one replaces it.
  virtual void set_close_request_handler(std::function<CloseRequestAnswer(std::string_view label)> handler) = 0;

  // Events. `payload_json` is one JSON text, delivered to every window.
  virtual Result<void> emit_event(std::string_view name, std::string_view payload_json) = 0;
  virtual FrontendListenerId listen_frontend_event(std::string name, FrontendEventHandler handler) = 0;
  virtual void unlisten_frontend_event(FrontendListenerId id) = 0;

  // Shows a message dialog without blocking the caller; `on_answer` runs once, off the
  // user-interface thread, with the answer.
  virtual void show_message_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) = 0;

  virtual Result<void> post_to_ui_thread(std::function<void()> task) = 0;
  // Ends the process with `status` (a test shell may record it instead).
  virtual void exit_process(int status) = 0;

  virtual ManagedStateRegistry& managed_state() = 0;

  // The opener. Callers acting for the front end check the opener's scope first.
  virtual Result<void> open_url(std::string_view url, std::optional<std::string_view> program) = 0;
  virtual Result<void> reveal_path(const std::filesystem::path& path) = 0;
};

// show_message_dialog with the answer as a future, for a thread that waits for it.
std::future<DialogAnswer> ask_message_dialog(Shell& shell, MessageDialog dialog);

// Failures of shell requests.
namespace shell_errors {
CommandError window_not_found(std::string_view label);
CommandError event_loop_stopped();
CommandError not_supported(std::string_view what);
}  // namespace shell_errors

}  // namespace tamrel
