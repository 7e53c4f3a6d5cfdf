#include "ipc/lanes/command_lane.h"

#include <utility>

#include "base/json/value.h"
#include "ipc/command_error_record.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_filter.h"
#include "logging/panic_hook.h"

namespace tamrel {
namespace {

using Clock = std::chrono::steady_clock;

void log_dispatch_completed(std::string_view lane_name, std::uint64_t queue_wait, std::uint64_t execution,
                            bool panicked) {
  if (!diagnostic_filter_allows(DiagnosticLevel::debug, "tamrel.ipc.execution")) return;
  json::Object fields;
  fields.reserve(4);
  fields.append_unchecked("lane", lane_name);
  fields.append_unchecked("queueWaitMicros", json::Value::from_u64(queue_wait));
  fields.append_unchecked("executionMicros", json::Value::from_u64(execution));
  fields.append_unchecked("panicked", panicked);
  emit_diagnostic_event(DiagnosticLevel::debug, "ipc.execution", "native_dispatch_completed",
                        "A native command dispatch worker completed a job.", json::Value(std::move(fields)));
}

}  // namespace

void LaneWorkers::started() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void LaneWorkers::ended() {
  std::lock_guard lock(mutex_);
  if (--running_ == 0) none_left_.notify_all();
}

void LaneWorkers::wait_until_none() {
  std::unique_lock lock(mutex_);
  none_left_.wait(lock, [&] { return running_ == 0; });
}

std::uint64_t elapsed_whole_micros(Clock::time_point from, Clock::time_point to) {
  if (to <= from) return 0;
  // A steady-clock span fits in 63 bits of nanoseconds, so its microseconds never saturate.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
}

CommandLane spawn_command_lane(const std::string& thread_name, std::size_t capacity,
                               const DetachedThreadStarter& start_thread, std::shared_ptr<LaneWorkers> workers) {
  auto [sender, receiver] = make_bounded_queue<NativeCommandJob>(capacity);
  auto shared_receiver = std::make_shared<QueueReceiver<NativeCommandJob>>(std::move(receiver));
  workers->started();
  const bool started = start_thread(thread_name, [shared_receiver, thread_name, workers] {
    run_native_command_worker(*shared_receiver, thread_name);
    workers->ended();
  });
  if (!started) {
    workers->ended();
    return std::unexpected(command_layer_errors::executor_unavailable());
  }
  return std::move(sender);
}

void run_native_command_worker(QueueReceiver<NativeCommandJob>& receiver, std::string_view lane_name) {
  for (;;) {
    auto job = receiver.receive();
    if (!job) return;
    const Clock::time_point started = Clock::now();
    const std::uint64_t queue_wait = elapsed_whole_micros(job->enqueued_at, started);
    bool panicked = false;
    try {
      job->run();
    } catch (...) {
      log_panic();
      panicked = true;
      try {
        job->on_panic();
      } catch (...) {
        // The panic answer itself failed; the worker must still take the next job.
      }
    }
    const std::uint64_t execution = elapsed_whole_micros(started, Clock::now());
    log_dispatch_completed(lane_name, queue_wait, execution, panicked);
  }
}

}  // namespace tamrel
