#include "platform/shell.h"

#include <fmt/core.h>

#include <memory>

namespace tamrel {

std::string_view message_dialog_kind_text(MessageDialogKind kind) {
  switch (kind) {
    case MessageDialogKind::Info:
      return "info";
    case MessageDialogKind::Warning:
      return "warning";
    case MessageDialogKind::Error:
      return "error";
  }
  return "info";
}

std::string DialogAnswer::text() const {
  switch (kind_) {
    case Kind::Yes:
      return "Yes";
    case Kind::No:
      return "No";
    case Kind::Ok:
      return "Ok";
    case Kind::Cancel:
      return "Cancel";
    case Kind::Custom:
      return custom_label_;
  }
  return {};
}

std::future<DialogAnswer> ask_message_dialog(Shell& shell, MessageDialog dialog) {
  auto promise = std::make_shared<std::promise<DialogAnswer>>();
  std::future<DialogAnswer> answer = promise->get_future();
  shell.show_message_dialog(std::move(dialog),
                            [promise](DialogAnswer given) { promise->set_value(std::move(given)); });
  return answer;
}

namespace shell_errors {

CommandError window_not_found(std::string_view label) {
  return CommandError("shell_window_not_found", fmt::format("The window \"{}\" does not exist.", label));
}

CommandError event_loop_stopped() {
  return CommandError("shell_event_loop_stopped", "The application's event loop has stopped.");
}

CommandError not_supported(std::string_view what) {
  return CommandError("shell_operation_unsupported", fmt::format("This shell cannot {}.", what));
}

}  // namespace shell_errors
}  // namespace tamrel
