#include "ipc/bridge/invocation.h"

#include <atomic>
#include <utility>

#include "base/json/writer.h"
#include "ipc/bridge/secret_inputs.h"
#include "ipc/command_error_record.h"
#include "logging/diagnostic_event.h"

namespace tamrel {

struct Responder::Call {
  explicit Call(InvokeAnswerSink given) : sink(std::move(given)) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // A destructor must not throw: the log line and the answer's text (built once, on first need)
  // are each given up when they fail, rather than ending the process.
  ~Call() {
    if (answered.load(std::memory_order_acquire)) return;
    try {
      emit_diagnostic_event(DiagnosticLevel::error, "ipc.execution", "native_command_unanswered",
                            "A native command call was dropped without an answer.", nullptr);
    } catch (...) {
    }
    try {
      deliver(InvokeAnswer{.kind = InvokeAnswerKind::rejected, .body = lost_call_answer_text(), .lost = true});
    } catch (...) {
    }
  }

  static const std::string& lost_call_answer_text() {
    static const std::string text = command_error_json(command_layer_errors::panicked());
    return text;
  }

  void deliver(InvokeAnswer answer) noexcept {
    try {
      sink(std::move(answer));
    } catch (...) {
      // The sink belongs to the shell; a failing delivery cannot be answered a second time.
    }
  }

  InvokeAnswerSink sink;
  std::atomic<bool> answered{false};
};

Responder::Responder(InvokeAnswerSink sink) : call_(std::make_shared<Call>(std::move(sink))) {}

bool Responder::answer(InvokeAnswer answer) {
  if (!call_ || call_->answered.exchange(true, std::memory_order_acq_rel)) return false;
  call_->deliver(std::move(answer));
  return true;
}

bool Responder::resolve(const json::Value& result) { return resolve_json(json::write(result)); }

bool Responder::resolve_json(std::string result_json) {
  return answer(InvokeAnswer{.kind = InvokeAnswerKind::resolved, .body = std::move(result_json)});
}

bool Responder::resolve_bytes(std::string bytes) {
  return answer(InvokeAnswer{.kind = InvokeAnswerKind::resolved_bytes, .body = std::move(bytes)});
}

bool Responder::reject(const CommandError& error) {
  return answer(InvokeAnswer{.kind = InvokeAnswerKind::rejected, .body = command_error_json(error)});
}

bool Responder::reject_with_text(std::string_view text) {
  std::string body;
  json::append_string(body, text);
  return answer(InvokeAnswer{.kind = InvokeAnswerKind::rejected, .body = std::move(body)});
}

bool Responder::answered() const { return call_ && call_->answered.load(std::memory_order_acquire); }

Invocation::~Invocation() {
  if (!command_input_carries_secret(command)) return;
  if (auto* tree = std::get_if<json::Value>(&body)) {
    wipe_value_strings(*tree);
  } else {
    wipe_string(std::get<RawBody>(body).bytes);
  }
}

}  // namespace tamrel
