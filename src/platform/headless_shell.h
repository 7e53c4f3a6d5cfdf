// HeadlessShell: the desktop shell without a screen, for tests and for the headless runner.
// It runs the same contract as the GTK shell: a user-interface thread of its own (posted tasks
// and window changes run there in order), and a separate thread that delivers dialog answers.
//
// - The application data directory is the one it is given; it has no resource directory.
// - An optional model of the window "main" records its title, icon, hidden state, destroy
//   requests and close requests.
// - Emitted events are recorded, or handed to a sink when one is given.
// - Front-end events are injected by the owner and reach the listeners.
// - Message dialogs take their answers from a script, in order; with the script used up they
//   are dismissed (answer Cancel). Each dialog is written as one JSON line
//   {"dialog":{"title":…,"message":…,"kind":…,"buttons":[…],"answer":…}} to the dialog log
//   (standard error unless another sink is given).
// - exit_process is recorded, or performed when the options ask for it (the runner).
//
// Every member may be called from any thread; the inspection members answer a snapshot.
// Destruction stops both threads after they finished what was handed to them; it must not run
// on one of them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace tamrel {

struct HeadlessShellOptions {
  std::filesystem::path data_directory;
  // Model the window "main".
  bool with_main_window = true;
  // When set, emitted events go here instead of being recorded. Runs on the emitting thread.
  std::function<void(std::string_view name, std::string_view payload_json)> event_sink;
  // When set, dialog lines go here instead of standard error (without the line feed).
  std::function<void(std::string_view line)> dialog_log;
  std::vector<DialogAnswer> dialog_script;
  // Perform exit_process (std::exit) instead of recording it.
  bool perform_exit = false;
};

struct HeadlessWindowState {
  std::string title;
  std::optional<std::vector<std::uint8_t>> icon_rgba;
  std::uint32_t icon_width = 0;
  std::uint32_t icon_height = 0;
  bool hidden = false;
  bool destroyed = false;
  unsigned destroy_requests = 0;
  unsigned close_requests = 0;
};

struct RecordedEvent {
  std::string name;
  std::string payload_json;
  friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

class HeadlessShell final : public Shell {
 public:
  explicit HeadlessShell(HeadlessShellOptions options);
  ~HeadlessShell() override;
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  Result<std::filesystem::path> application_data_directory() const override;
  std::optional<std::filesystem::path> resource_directory() const override;

  bool has_window(std::string_view label) const override;
  Result<void> set_window_title(std::string_view label, std::string_view title) override;
  Result<void> set_window_icon(std::string_view label, RgbaPixels icon) override;
  Result<void> hide_window(std::string_view label) override;
  Result<void> show_window(std::string_view label) override;
  Result<void> destroy_window(std::string_view label) override;
  void set_close_request_handler(std::function<CloseRequestAnswer(std::string_view label)> handler) override;

  Result<void> emit_event(std::string_view name, std::string_view payload_json) override;
  FrontendListenerId listen_frontend_event(std::string name, FrontendEventHandler handler) override;
  void unlisten_frontend_event(FrontendListenerId id) override;

  void show_message_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) override;

  Result<void> post_to_ui_thread(std::function<void()> task) override;
  void exit_process(int status) override;

  ManagedStateRegistry& managed_state() override;

  // The headless shell opens nothing; both answer shell_operation_unsupported.
  Result<void> open_url(std::string_view url, std::optional<std::string_view> program) override;
  Result<void> reveal_path(const std::filesystem::path& path) override;

  // --- For the owner (tests, the runner) ---

  // Appends answers to the dialog script.
  void script_dialog_answers(std::vector<DialogAnswer> answers);
  // A close request of the window, as a user closing it would make: handed to the
  // user-interface thread, where the close handler decides. Not awaited.
  Result<void> request_window_close(std::string_view label);
  // Delivers a front-end event to its listeners on the user-interface thread. Not awaited.
  void inject_frontend_event(std::string_view name, std::string_view payload_json);
  // Waits until the user-interface thread and the dialog thread have nothing left to do.
  void wait_until_idle();

  std::optional<HeadlessWindowState> window(std::string_view label) const;
  std::vector<RecordedEvent> recorded_events() const;
  std::optional<int> recorded_exit_status() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tamrel
