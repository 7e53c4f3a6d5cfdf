#include "startup/close_guard.h"

#include <mutex>

#include "platform/platform_runtime.h"
#include "startup/close_confirmation.h"
#include "startup/window_settings.h"

namespace tamrel {
namespace {

struct RegisteredChecks {
  std::mutex mutex;
  WorkCheckFunction document_tasks;
  WorkCheckFunction learning_operations;
};

RegisteredChecks& registered_checks() {
  static RegisteredChecks checks;
  return checks;
}

// A check nobody registered answers idle; `damaged_counts_as_running` decides a damaged one.
bool running(const WorkCheckFunction& check, bool damaged_counts_as_running) {
  if (!check) return false;
  switch (check()) {
    case WorkCheck::idle:
      return false;
    case WorkCheck::running:
      return true;
    case WorkCheck::damaged:
      return damaged_counts_as_running;
  }
  return damaged_counts_as_running;
}

void record_and_emit(Shell& shell, LifecycleRecorder& lifecycle, LifecyclePhase phase) {
  const LifecycleRecord record = lifecycle.record_lifecycle_phase(phase);
  (void)shell.emit_event(kLifecycleEventName, json::encode(record));
}

void show_close_prompt(Shell& shell, std::string_view label, std::shared_ptr<LifecycleRecorder> lifecycle) {
  auto answered = std::make_shared<std::promise<DialogAnswer>>();
  auto capture = std::make_shared<CloseConfirmationCapture>(CloseConfirmationCapture{
      .window_label = std::string(label),
      .answer = answered->get_future(),
      .confirming_label = std::string(kClosePromptConfirm),
      .lifecycle = std::move(lifecycle),
      .shell = &shell,
  });
  MessageDialog prompt{.title = std::string(kClosePromptTitle),
                       .message = std::string(kClosePromptMessage),
                       .kind = MessageDialogKind::Warning,
                       .buttons = ConfirmationButtons{std::string(kClosePromptConfirm), std::string(kClosePromptCancel)}};
  // The shell answers off the user-interface thread; that thread is the answer's thread.
  shell.show_message_dialog(std::move(prompt), [answered, capture](DialogAnswer answer) {
    answered->set_value(std::move(answer));
    handle_close_confirmation_answer(std::move(*capture));
  });
}

}  // namespace

void register_document_task_check(WorkCheckFunction check) {
  std::lock_guard lock(registered_checks().mutex);
  registered_checks().document_tasks = std::move(check);
}

void register_learning_operation_check(WorkCheckFunction check) {
  std::lock_guard lock(registered_checks().mutex);
  registered_checks().learning_operations = std::move(check);
}

CloseGuardChecks process_close_guard_checks() {
  std::lock_guard lock(registered_checks().mutex);
  return CloseGuardChecks{.document_tasks = registered_checks().document_tasks,
                          .learning_operations = registered_checks().learning_operations,
                          .learning_tasks = process_learning_task_registry(),
                          .library_session = LibrarySessionState::process()};
}

bool close_guard_busy(const CloseGuardChecks& checks) {
  if (running(checks.document_tasks, false)) return true;
  if (running(checks.learning_operations, true)) return true;
  if (checks.learning_tasks && checks.learning_tasks->work_active()) return true;
  return checks.library_session && library_commands_in_flight(checks.library_session);
}

CloseRequestAnswer handle_main_window_close(Shell& shell, std::string_view label, const CloseGuardChecks& checks) {
  auto runtime = shell.managed_state().lookup<platform::PlatformRuntime>();
  if (!runtime || !(*runtime)->lifecycle) return CloseRequestAnswer::Allow;
  std::shared_ptr<LifecycleRecorder> lifecycle = (*runtime)->lifecycle;

  record_and_emit(shell, *lifecycle, LifecyclePhase::TerminationRequested);
  if (label == kMainWindowLabel && close_guard_busy(checks)) {
    if (!close_prompt_open().exchange(true)) show_close_prompt(shell, label, std::move(lifecycle));
    return CloseRequestAnswer::Prevent;
  }
  record_and_emit(shell, *lifecycle, LifecyclePhase::Terminating);
  return CloseRequestAnswer::Allow;
}

void install_close_guard(Shell& shell) {
  shell.set_close_request_handler([&shell](std::string_view label) { return handle_main_window_close(shell, label); });
}

}  // namespace tamrel
