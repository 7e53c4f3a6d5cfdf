// The invoke handler and the submission to the executor lanes: every call the shell's IPC
// bridge receives enters through invoke(), which claims it (always true, so the shell never
// answers "not found" itself) and sees that it is answered exactly once.
//
// invoke(), in this order:
//   1. `get_library_session` and `prepare_library_restore_async` are submitted without looking
//      at the body (no generation check, no admission);
//   2. `libraryGeneration` of a JSON-object body must be a JSON integer from 0 to 2^64-1 when it
//      is present and not null, else "invalid_library_generation" (nothing queued);
//   3. admit_library_command with it (or none); a refusal answers its record;
//   4. submit.
// submit(): the table's lane for the name (unknown names: commands); the lane is created by its
// first call, once per executor, and a failed creation is permanent ("
// native_command_executor_unavailable" for every call routed to it); then a non-blocking offer
// into the lane's queue ("native_command_queue_full" when it holds its capacity). The admission
// travels with the job and is released after the command ran, or at once with a refused job.
// On the worker the dispatcher runs the arm; an unknown name answers "unknown_native_command".
//
// The program keeps one executor for the life of the process; tests make their own, with their
// own tables and thread starters. invoke() and submit() never wait for command work and may be
// called from any thread. Destroying an executor closes its lanes and waits for their workers to
// finish what was queued; no call may still be arriving then.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>

#include "base/task_runtime.h"
#include "ipc/bridge/command_host.h"
#include "ipc/bridge/invocation.h"
#include "ipc/dispatch/command_dispatcher.h"
#include "ipc/lanes/command_lane.h"
#include "library_session/library_session.h"

namespace tamrel {

struct NativeCommandExecutorOptions {
  DetachedThreadStarter start_thread = start_detached_named_thread;
};

class NativeCommandExecutor {
 public:
  NativeCommandExecutor(std::shared_ptr<const CommandDispatcher> dispatcher, CommandHost& host,
                        NativeCommandExecutorOptions options = {});
  NativeCommandExecutor(const NativeCommandExecutor&) = delete;
  NativeCommandExecutor& operator=(const NativeCommandExecutor&) = delete;
  ~NativeCommandExecutor();

  bool invoke(Invocation invocation);
  void submit(Invocation invocation, std::optional<LibraryCommandAdmission> admission);

  // Whether the lane's creation was attempted and started its worker.
  [[nodiscard]] bool lane_running(ExecutorLane lane) const;

 private:
  struct Lane {
    std::string_view thread_name;
    std::size_t capacity;
    std::once_flag created;
    std::optional<CommandLane> outcome;
    std::atomic<bool> running{false};
  };

  Lane& lane(ExecutorLane which);
  CommandLane& created_lane(Lane& lane);

  std::shared_ptr<const CommandDispatcher> dispatcher_;
  CommandHost& host_;
  NativeCommandExecutorOptions options_;
  std::shared_ptr<LaneWorkers> workers_ = std::make_shared<LaneWorkers>();
  std::array<Lane, 2> lanes_{Lane{kControlsLaneName, kControlsLaneCapacity, {}, {}, {false}},
                             Lane{kCommandsLaneName, kCommandsLaneCapacity, {}, {}, {false}}};
};

// The generation a call's body names: none when the body is raw bytes, not an object, lacks the
// key or holds null; an error when the value is anything but a JSON integer from 0 to 2^64-1.
std::expected<std::optional<std::uint64_t>, CommandError> library_generation_of(const InvokeBody& body);

// The job's run action: dispatch, answer an unknown name with `unknown_answer`, then release the
// admission (by unwinding too, when the arm throws).
void execute_native_command(const CommandDispatcher& dispatcher, CommandHost& host, Invocation invocation,
                            Responder unknown_answer, std::optional<LibraryCommandAdmission> admission);

// The job's on_panic action.
void native_command_panicked_error(Responder& responder);

}  // namespace tamrel
