// The executor lanes. A lane is a bounded first-in first-out queue of NativeCommandJob and one
// worker thread that runs the jobs one at a time, in the order the queue accepted them:
//
//   lane       worker thread name        capacity   runs
//   controls   "tamrel-native-controls"  16         the ten control commands
//   commands   "tamrel-native-commands"  64         every other name, unknown names included
//
// spawn_command_lane creates the queue and starts the worker through the given thread starter
// (which tests replace to make a start fail), detached; a worker that could not be started makes
// the lane the error record "native_command_executor_unavailable" and nothing is logged.
//
// The worker runs each job under panic capture: an exception escaping `run` is logged through
// log_panic and `on_panic` runs (under its own capture) to answer the call. After each job it
// logs the debug event "native_dispatch_completed" (target "ipc.execution") with `lane`,
// `queueWaitMicros`, `executionMicros` and `panicked`, whole microseconds of the monotonic
// clock; the command name is never logged. A worker ends when every sending end is gone and
// the queue is empty.
//
// The executor calls spawn_command_lane once per lane, on whichever thread makes the first call
// routed to that lane; senders may offer from any thread; the worker body runs on its own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/bounded_queue.h"
#include "base/command_error.h"
#include "base/task_runtime.h"

namespace tamrel {

inline constexpr std::string_view kControlsLaneName = "tamrel-native-controls";
inline constexpr std::size_t kControlsLaneCapacity = 16;
inline constexpr std::string_view kCommandsLaneName = "tamrel-native-commands";
inline constexpr std::size_t kCommandsLaneCapacity = 64;

struct NativeCommandJob {
  // Owns the invocation, a responder copy for the unknown-name answer and the admission.
  Task run;
  // Owns a responder copy; answers "native_command_panicked".
  Task on_panic;
  // Taken just before the job is offered to the queue.
  std::chrono::steady_clock::time_point enqueued_at;
};

// Counts the workers that run, so that an owner can wait until all have ended.
class LaneWorkers {
 public:
  void started();
  void ended();
  void wait_until_none();

 private:
  std::mutex mutex_;
  std::condition_variable none_left_;
  std::size_t running_ = 0;
};

// The sending end of a started lane, or the error record when its worker never started.
using CommandLane = std::expected<QueueSender<NativeCommandJob>, CommandError>;

CommandLane spawn_command_lane(const std::string& thread_name, std::size_t capacity,
                               const DetachedThreadStarter& start_thread, std::shared_ptr<LaneWorkers> workers);

// The body of a lane's worker thread.
void run_native_command_worker(QueueReceiver<NativeCommandJob>& receiver, std::string_view lane_name);

// Whole microseconds from `from` to `to`; 0 when the clock reads earlier.
std::uint64_t elapsed_whole_micros(std::chrono::steady_clock::time_point from,
                                   std::chrono::steady_clock::time_point to);

}  // namespace tamrel
