// The cost of the command path for a call that does nothing: invoke (generation check, session
// admission, the non-blocking offer into the commands lane), the lane worker's dispatch to a
// no-op synchronous arm, and the answer captured back on the calling thread. The peer is the
// bare minimum of the same trip: the same job handed through one mutex and condition-variable
// queue to a second thread and answered back the same way. Both sides wait for their answer
// through the same reply slot, so the ratio shows what the command layer adds to a thread
// handoff. The last line is the ratio of the median times per call, ours over the handoff's.
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/json/value.h"
#include "bench/median_time_reporter.h"
#include "base/task_runtime.h"
#include "ipc/dispatch/command_arms.h"
#include "ipc/native_command_executor.h"
#include "library_session/library_session.h"
#include "platform/managed_state.h"

namespace {

using namespace tamrel;

// Where the calling thread waits for its answer; identical on both sides.
class ReplySlot {
 public:
  void post() {
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    arrived_.notify_one();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return ready_; });
    ready_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool ready_ = false;
};

// One mutex, one condition variable, one worker thread.
class BareHandoff {
 public:
  BareHandoff() : worker_([this] { run(); }) {}
  ~BareHandoff() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }
  void hand(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

void BM_BareThreadHandoff(benchmark::State& state) {
  BareHandoff handoff;
  ReplySlot reply;
  for (auto _ : state) {
    handoff.hand([&reply] { reply.post(); });
    reply.wait();
  }
}

constexpr CommandRow kRows[] = {{.name = "noop_command"}};

void BM_IpcRoundtrip(benchmark::State& state) {
  CommandTable table(kRows);
  CommandArmRegistry arms(table);
  add_synchronous_arm(arms, "noop_command", CommandStatus::implemented, [] { return Result<void>{}; });
  ManagedStateRegistry states;
  TaskRuntime runtime;
  CommandHost host{.states = states,
                   .events = {},
                   .session = LibrarySessionState::create(),
                   .asynchronous_tasks = runtime.asynchronous_commands(),
                   .blocking_tasks = runtime.blocking()};
  NativeCommandExecutor executor(std::make_shared<const CommandDispatcher>(std::move(arms)), host);
  ReplySlot reply;
  bool failed = false;
  for (auto _ : state) {
    executor.invoke(Invocation{"noop_command", json::Value::object(), Responder([&](InvokeAnswer answer) {
                                 failed = failed || answer.kind != InvokeAnswerKind::resolved;
                                 reply.post();
                               })});
    reply.wait();
  }
  if (failed) state.SkipWithError("a call was not answered with its result");
}

// Several repetitions, compared by their medians: other work on the machine shows up as a slow
// repetition rather than as the ratio.
BENCHMARK(BM_BareThreadHandoff)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_IpcRoundtrip)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return tamrel::bench::run_ratio(argc, argv, "ipc_roundtrip", "BM_IpcRoundtrip", "BM_BareThreadHandoff", "ipc_roundtrip",
                                  "bare thread handoff");
}
