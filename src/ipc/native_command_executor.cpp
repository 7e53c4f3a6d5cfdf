#include "ipc/native_command_executor.h"

#include <string>
#include <utility>

#include "ipc/command_error_record.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

std::expected<std::optional<std::uint64_t>, CommandError> library_generation_of(const InvokeBody& body) {
  const auto* json_body = std::get_if<json::Value>(&body);
  if (json_body == nullptr) return std::nullopt;
  const json::Value* value = json_body->find(kLibraryGenerationKey);
  if (value == nullptr || value->is_null()) return std::nullopt;
  // The reader keeps integers written without fraction or exponent as Unsigned when they fit in
  // 64 bits; every other number (1.0, 1e3, 2^64, -1, -0) is another kind.
  if (value->kind() != json::Value::Kind::Unsigned) {
    return std::unexpected(command_layer_errors::invalid_library_generation());
  }
  return value->as_u64();
}

void execute_native_command(const CommandDispatcher& dispatcher, CommandHost& host, Invocation invocation,
                            Responder unknown_answer, std::optional<LibraryCommandAdmission> admission) {
  if (!dispatch_native_command(dispatcher, invocation, host)) {
    unknown_answer.reject(command_layer_errors::unknown_command());
  }
  admission.reset();
}

void native_command_panicked_error(Responder& responder) { responder.reject(command_layer_errors::panicked()); }

NativeCommandExecutor::NativeCommandExecutor(std::shared_ptr<const CommandDispatcher> dispatcher, CommandHost& host,
                                             NativeCommandExecutorOptions options)
    : dispatcher_(std::move(dispatcher)), host_(host), options_(std::move(options)) {}

NativeCommandExecutor::~NativeCommandExecutor() {
  for (Lane& each : lanes_) each.outcome.reset();
  workers_->wait_until_none();
}

bool NativeCommandExecutor::invoke(Invocation invocation) {
  if (is_admission_free_command(invocation.command)) {
    submit(std::move(invocation), std::nullopt);
    return true;
  }
  auto generation = library_generation_of(invocation.body);
  if (!generation) {
    invocation.responder.reject(generation.error());
    return true;
  }
  auto admission = admit_library_command(host_.session, *generation);
  if (!admission) {
    invocation.responder.reject(admission.error());
    return true;
  }
  submit(std::move(invocation), std::move(*admission));
  return true;
}

NativeCommandExecutor::Lane& NativeCommandExecutor::lane(ExecutorLane which) {
  return lanes_[which == ExecutorLane::controls ? 0 : 1];
}

CommandLane& NativeCommandExecutor::created_lane(Lane& chosen) {
  std::call_once(chosen.created, [&] {
    chosen.outcome.emplace(
        spawn_command_lane(std::string(chosen.thread_name), chosen.capacity, options_.start_thread, workers_));
    chosen.running.store(chosen.outcome->has_value(), std::memory_order_release);
  });
  return *chosen.outcome;
}

void NativeCommandExecutor::submit(Invocation invocation, std::optional<LibraryCommandAdmission> admission) {
  CommandLane& chosen = created_lane(lane(dispatcher_->table().lane_of(invocation.command)));
  if (!chosen) {
    admission.reset();
    invocation.responder.reject(chosen.error());
    return;
  }
  Responder unknown_answer = invocation.responder;
  Responder panic_answer = invocation.responder;
  Responder refusal_answer = invocation.responder;
  NativeCommandJob job{
      .run = [dispatcher = dispatcher_, &host = host_, invocation = std::move(invocation),
              unknown_answer = std::move(unknown_answer), admission = std::move(admission)]() mutable {
        execute_native_command(*dispatcher, host, std::move(invocation), std::move(unknown_answer),
                               std::move(admission));
      },
      .on_panic = [panic_answer = std::move(panic_answer)]() mutable { native_command_panicked_error(panic_answer); },
      .enqueued_at = std::chrono::steady_clock::now(),
  };
  switch (chosen->try_send(std::move(job))) {
    case TrySendResult::accepted:
      return;
    case TrySendResult::full:
      refusal_answer.reject(command_layer_errors::queue_full());
      return;
    case TrySendResult::closed:
      refusal_answer.reject(command_layer_errors::executor_unavailable());
      return;
  }
}

bool NativeCommandExecutor::lane_running(ExecutorLane which) const {
  return lanes_[which == ExecutorLane::controls ? 0 : 1].running.load(std::memory_order_acquire);
}

}  // namespace tamrel
