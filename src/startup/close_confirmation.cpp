#include "startup/close_confirmation.h"

#include "base/json/codec.h"

namespace tamrel {
namespace {

DialogAnswer wait_for_answer(std::future<DialogAnswer>& answer) {
  try {
    return answer.get();
  } catch (const std::future_error&) {
    // The dialog went away without an answer (the shell is shutting down).
    return DialogAnswer::cancel();
  }
}

void record_and_emit(CloseConfirmationCapture& captured, LifecyclePhase phase) {
  const LifecycleRecord record = captured.lifecycle->record_lifecycle_phase(phase);
  // A failed emission changes nothing of what follows.
  (void)captured.shell->emit_event(kLifecycleEventName, json::encode(record));
}

}  // namespace

std::atomic<bool>& close_prompt_open() {
  static std::atomic<bool> flag{false};
  return flag;
}

bool answer_confirms_close(const DialogAnswer& answer, const std::optional<std::string>& confirming_label) {
  switch (answer.kind()) {
    case DialogAnswer::Kind::Yes:
    case DialogAnswer::Kind::Ok:
      return true;
    case DialogAnswer::Kind::No:
    case DialogAnswer::Kind::Cancel:
      return false;
    case DialogAnswer::Kind::Custom:
      return confirming_label ? answer.custom_label() == *confirming_label : answer.custom_label() == "Ok";
  }
  return false;
}

void handle_close_confirmation_answer(CloseConfirmationCapture captured) {
  const DialogAnswer answer = wait_for_answer(captured.answer);
  const bool confirmed = answer_confirms_close(answer, captured.confirming_label);
  // Cleared before anything is emitted, so that a close request prompted by the event opens
  // the dialog again.
  close_prompt_open().store(false);
  if (!confirmed) {
    record_and_emit(captured, LifecyclePhase::Foreground);
    return;
  }
  record_and_emit(captured, LifecyclePhase::Terminating);
  // Destroyed, not closed: no new close request reaches the close guard. A request that cannot
  // be handed over leaves the window open.
  (void)captured.shell->destroy_window(captured.window_label);
}

}  // namespace tamrel
