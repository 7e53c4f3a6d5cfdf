// The task boundary of asynchronous commands. start_command_task moves an invocation into a task
// of the async-command pool and returns at once; the task runs `body` under panic capture: an
// exception that escapes it is logged through log_panic and answers the call
// "native_command_panicked" (ignored by the responder when the command had answered already).
// Whatever the body held (a library admission, say) is released by the unwinding before that
// answer. When the pool cannot take the task, the call is answered
// "native_command_executor_unavailable" at once.
//
// run_guarded_blocking_work gives work handed to the blocking pool the same boundary for a call
// it answers. Any thread.
#pragma once

#include <utility>

#include "base/task_runtime.h"
#include "ipc/bridge/command_host.h"
#include "ipc/bridge/invocation.h"
#include "ipc/command_error_record.h"

namespace tamrel {

// Logs the exception being handled as a panic and answers "native_command_panicked"; call it
// from a catch block.
void answer_caught_panic(Responder& responder);

// Runs `body` and turns an escaping exception into the panic answer on `responder`.
template <class Body>
void run_with_panic_answer(Responder& responder, Body&& body) {
  try {
    body();
  } catch (...) {
    answer_caught_panic(responder);
  }
}

template <class Body>
void start_command_task(CommandHost& host, Invocation invocation, Body body) {
  Responder kept = invocation.responder;
  const bool started = host.asynchronous_tasks.spawn(
      [invocation = std::move(invocation), &host, body = std::move(body)]() mutable {
        Responder answering = invocation.responder;
        run_with_panic_answer(answering, [&] { body(invocation, host); });
      });
  if (!started) kept.reject(command_layer_errors::executor_unavailable());
}

// Hands `work` to the blocking pool under the same boundary, answering through `responder`.
template <class Work>
void run_guarded_blocking_work(CommandHost& host, Responder responder, Work work) {
  Responder kept = responder;
  const bool started = host.blocking_tasks.spawn(
      [responder = std::move(responder), work = std::move(work)]() mutable {
        run_with_panic_answer(responder, [&] { work(responder); });
      });
  if (!started) kept.reject(command_layer_errors::executor_unavailable());
}

}  // namespace tamrel
