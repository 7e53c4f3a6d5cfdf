#include "platform/headless_shell.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "base/json/json.h"

namespace tamrel {
namespace {

// Counts the tasks handed to the shell's threads and not yet finished, so that the owner can
// wait for both threads at once. A task that hands on another task does so before it ends, so
// the count cannot touch zero in between.
class OutstandingTasks {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mutex_);
    if (--count_ == 0) idle_.notify_all();
  }
  void wait_for_zero() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t count_ = 0;
};

// One thread that runs handed tasks in order. Stopping lets it finish what it holds.
class SerialWorker {
 public:
  SerialWorker(const char* thread_name, OutstandingTasks& outstanding) : outstanding_(outstanding) {
    thread_ = std::thread([this, thread_name] {
      pthread_setname_np(pthread_self(), thread_name);
      run();
    });
  }
  ~SerialWorker() { stop(); }
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  bool post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      outstanding_.add();
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    while (true) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      task = nullptr;
      outstanding_.done();
    }
  }

  OutstandingTasks& outstanding_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

constexpr std::string_view kMainWindow = "main";

}  // namespace

struct HeadlessShell::State {
  explicit State(HeadlessShellOptions given) : options(std::move(given)) {
    if (options.with_main_window) windows.emplace(std::string(kMainWindow), HeadlessWindowState{});
    dialog_script.assign(options.dialog_script.begin(), options.dialog_script.end());
  }

  HeadlessShellOptions options;
  ManagedStateRegistry registry;

  mutable std::mutex mutex;
  std::map<std::string, HeadlessWindowState, std::less<>> windows;
  std::vector<RecordedEvent> events;
  std::deque<DialogAnswer> dialog_script;
  std::optional<int> exit_status;
  std::function<CloseRequestAnswer(std::string_view)> close_handler;
  std::map<FrontendListenerId, std::pair<std::string, FrontendEventHandler>> listeners;
  FrontendListenerId next_listener = 1;

  // Declared last: the threads stop (and finish their tasks) before the state above goes.
  OutstandingTasks outstanding;
  SerialWorker dialog_thread{"headless-dialog", outstanding};
  SerialWorker ui_thread{"headless-ui", outstanding};

  // Runs `change` on the user-interface thread with the window's model, if it still exists.
  Result<void> change_window(std::string_view label, std::function<void(HeadlessWindowState&)> change) {
    {
      std::lock_guard lock(mutex);
      auto found = windows.find(label);
      if (found == windows.end() || found->second.destroyed) {
        return std::unexpected(shell_errors::window_not_found(label));
      }
    }
    std::string owned(label);
    const bool handed = ui_thread.post([this, owned, change = std::move(change)] {
      std::lock_guard lock(mutex);
      auto found = windows.find(owned);
      if (found != windows.end()) change(found->second);
    });
    if (!handed) return std::unexpected(shell_errors::event_loop_stopped());
    return {};
  }

  void write_dialog_line(const MessageDialog& dialog, const DialogAnswer& answer) {
    json::Array buttons;
    if (dialog.buttons) {
      buttons.emplace_back(dialog.buttons->confirm_label);
      buttons.emplace_back(dialog.buttons->cancel_label);
    } else {
      buttons.emplace_back(dialog.ok_label.value_or(DialogAnswer::ok().text()));
    }
    json::Object fields{{"title", dialog.title},
                        {"message", dialog.message},
                        {"kind", message_dialog_kind_text(dialog.kind)},
                        {"buttons", std::move(buttons)},
                        {"answer", answer.text()}};
    const std::string line = json::write(json::Value(json::Object{{"dialog", std::move(fields)}}));
    if (options.dialog_log) {
      options.dialog_log(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    }
  }
};

HeadlessShell::HeadlessShell(HeadlessShellOptions options) : state_(std::make_unique<State>(std::move(options))) {}

HeadlessShell::~HeadlessShell() = default;

Result<std::filesystem::path> HeadlessShell::application_data_directory() const {
  return state_->options.data_directory;
}

std::optional<std::filesystem::path> HeadlessShell::resource_directory() const { return std::nullopt; }

bool HeadlessShell::has_window(std::string_view label) const {
  std::lock_guard lock(state_->mutex);
  auto found = state_->windows.find(label);
  return found != state_->windows.end() && !found->second.destroyed;
}

Result<void> HeadlessShell::set_window_title(std::string_view label, std::string_view title) {
  return state_->change_window(label, [title = std::string(title)](HeadlessWindowState& window) {
    window.title = title;
  });
}

Result<void> HeadlessShell::set_window_icon(std::string_view label, RgbaPixels icon) {
  std::vector<std::uint8_t> pixels(icon.bytes.begin(), icon.bytes.end());
  return state_->change_window(label, [pixels = std::move(pixels), width = icon.width,
                                       height = icon.height](HeadlessWindowState& window) {
    window.icon_rgba = pixels;
    window.icon_width = width;
    window.icon_height = height;
  });
}

Result<void> HeadlessShell::hide_window(std::string_view label) {
  return state_->change_window(label, [](HeadlessWindowState& window) { window.hidden = true; });
}

Result<void> HeadlessShell::show_window(std::string_view label) {
  return state_->change_window(label, [](HeadlessWindowState& window) { window.hidden = false; });
}

Result<void> HeadlessShell::destroy_window(std::string_view label) {
  return state_->change_window(label, [](HeadlessWindowState& window) {
    ++window.destroy_requests;
    window.destroyed = true;
  });
}

void HeadlessShell::set_close_request_handler(std::function<CloseRequestAnswer(std::string_view label)> handler) {
  std::lock_guard lock(state_->mutex);
  state_->close_handler = std::move(handler);
}

Result<void> HeadlessShell::request_window_close(std::string_view label) {
  if (!has_window(label)) return std::unexpected(shell_errors::window_not_found(label));
  State& state = *state_;
  const bool handed = state.ui_thread.post([&state, owned = std::string(label)] {
    std::function<CloseRequestAnswer(std::string_view)> handler;
    {
      std::lock_guard lock(state.mutex);
      auto found = state.windows.find(owned);
      if (found == state.windows.end() || found->second.destroyed) return;
      ++found->second.close_requests;
      handler = state.close_handler;
    }
    // The handler runs without the lock: it may call back into the shell.
    const CloseRequestAnswer answer = handler ? handler(owned) : CloseRequestAnswer::Allow;
    if (answer == CloseRequestAnswer::Allow) {
      std::lock_guard lock(state.mutex);
      auto found = state.windows.find(owned);
      if (found != state.windows.end()) found->second.destroyed = true;
    }
  });
  if (!handed) return std::unexpected(shell_errors::event_loop_stopped());
  return {};
}

Result<void> HeadlessShell::emit_event(std::string_view name, std::string_view payload_json) {
  if (state_->options.event_sink) {
    state_->options.event_sink(name, payload_json);
    return {};
  }
  std::lock_guard lock(state_->mutex);
  state_->events.push_back(RecordedEvent{std::string(name), std::string(payload_json)});
  return {};
}

FrontendListenerId HeadlessShell::listen_frontend_event(std::string name, FrontendEventHandler handler) {
  std::lock_guard lock(state_->mutex);
  const FrontendListenerId id = state_->next_listener++;
  state_->listeners.emplace(id, std::make_pair(std::move(name), std::move(handler)));
  return id;
}

void HeadlessShell::unlisten_frontend_event(FrontendListenerId id) {
  std::lock_guard lock(state_->mutex);
  state_->listeners.erase(id);
}

void HeadlessShell::inject_frontend_event(std::string_view name, std::string_view payload_json) {
  State& state = *state_;
  state.ui_thread.post([&state, name = std::string(name), payload = std::string(payload_json)] {
    std::vector<FrontendEventHandler> handlers;
    {
      std::lock_guard lock(state.mutex);
      for (const auto& [id, listener] : state.listeners) {
        if (listener.first == name) handlers.push_back(listener.second);
      }
    }
    for (const auto& handler : handlers) handler(payload);
  });
}

void HeadlessShell::show_message_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) {
  State& state = *state_;
  // Shown on the user-interface thread; the answer leaves it through the dialog thread. A
  // shell that is shutting down drops the dialog, and with it the callback.
  state.ui_thread.post([&state, dialog = std::move(dialog), on_answer = std::move(on_answer)]() mutable {
    DialogAnswer answer = DialogAnswer::cancel();
    {
      std::lock_guard lock(state.mutex);
      if (!state.dialog_script.empty()) {
        answer = std::move(state.dialog_script.front());
        state.dialog_script.pop_front();
      }
    }
    state.write_dialog_line(dialog, answer);
    state.dialog_thread.post([on_answer = std::move(on_answer), answer = std::move(answer)]() mutable {
      on_answer(std::move(answer));
    });
  });
}

void HeadlessShell::script_dialog_answers(std::vector<DialogAnswer> answers) {
  std::lock_guard lock(state_->mutex);
  for (auto& answer : answers) state_->dialog_script.push_back(std::move(answer));
}

Result<void> HeadlessShell::post_to_ui_thread(std::function<void()> task) {
  if (!state_->ui_thread.post(std::move(task))) return std::unexpected(shell_errors::event_loop_stopped());
  return {};
}

void HeadlessShell::exit_process(int status) {
  if (state_->options.perform_exit) std::exit(status);
  std::lock_guard lock(state_->mutex);
  state_->exit_status = status;
}

ManagedStateRegistry& HeadlessShell::managed_state() { return state_->registry; }

Result<void> HeadlessShell::open_url(std::string_view, std::optional<std::string_view>) {
  return std::unexpected(shell_errors::not_supported("open links"));
}

Result<void> HeadlessShell::reveal_path(const std::filesystem::path&) {
  return std::unexpected(shell_errors::not_supported("show files in a file manager"));
}

void HeadlessShell::wait_until_idle() { state_->outstanding.wait_for_zero(); }

std::optional<HeadlessWindowState> HeadlessShell::window(std::string_view label) const {
  std::lock_guard lock(state_->mutex);
  auto found = state_->windows.find(label);
  if (found == state_->windows.end()) return std::nullopt;
  return found->second;
}

std::vector<RecordedEvent> HeadlessShell::recorded_events() const {
  std::lock_guard lock(state_->mutex);
  return state_->events;
}

std::optional<int> HeadlessShell::recorded_exit_status() const {
  std::lock_guard lock(state_->mutex);
  return state_->exit_status;
}

}  // namespace tamrel
