// The application's small task runtime: pools of worker threads for work that must leave the
// caller's thread, and a timer thread for delayed work. Threads, not coroutines: a task runs to
// its end on the one pool thread that took it.
//
// - TaskPool starts threads on demand up to its limit; a thread that stays idle for the pool's
//   idle time ends. Tasks beyond the limit wait in first-in first-out order, so a pool never
//   holds more threads than its limit however many tasks arrive. An exception that escapes a
//   task is handed to the pool's `on_escaped_exception` inside the catch block (the program logs
//   it as a panic) and the thread goes on with the next task.
// - TaskTimer runs each scheduled action once on its own thread when its delay has passed,
//   unless it was cancelled first. Actions must be short: long work is handed to a pool.
// - TaskRuntime bundles the program's two pools (asynchronous commands, blocking work) and its
//   timer.
//
// Any thread may spawn, schedule and cancel; none of these waits for a task. Destroying a pool
// or a timer lets what was already handed over finish (a pool) or drops it (a timer) and waits
// for their threads; it must not run on one of those threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tamrel {

using Task = std::move_only_function<void()>;

// Starts a detached thread that names itself `name` and runs `body`; false when no thread could
// be started. The pools start their threads through one, so tests can refuse.
using DetachedThreadStarter = std::function<bool(const std::string& name, std::function<void()> body)>;

// The default starter: a named thread (base/named_thread.h), detached at once.
bool start_detached_named_thread(const std::string& name, std::function<void()> body);

struct TaskPoolOptions {
  std::string thread_name;
  std::size_t maximum_threads = 8;
  std::chrono::milliseconds idle_time{30'000};
  // Called inside the catch block of an exception that escaped a task; may be empty.
  std::function<void()> on_escaped_exception;
  DetachedThreadStarter start_thread = start_detached_named_thread;
};

class TaskPool {
 public:
  explicit TaskPool(TaskPoolOptions options);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  ~TaskPool();

  // Queues `task`. False, with the task dropped, once the pool is shutting down or when no
  // thread runs and none could be started.
  bool spawn(Task task);

  // Refuses new tasks, lets the queued ones run, and waits until every thread has ended.
  void shutdown();

  [[nodiscard]] std::size_t thread_count() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

class TaskTimer {
 public:
  using Clock = std::chrono::steady_clock;
  using TimerId = std::uint64_t;

  explicit TaskTimer(std::string thread_name,
                     DetachedThreadStarter start_thread = start_detached_named_thread);
  TaskTimer(const TaskTimer&) = delete;
  TaskTimer& operator=(const TaskTimer&) = delete;
  ~TaskTimer();

  // Runs `action` once `delay` has passed. Answers 0 when the timer is stopped or its thread
  // could not be started (the action is dropped), else the id for cancel().
  TimerId schedule_after(std::chrono::nanoseconds delay, Task action);

  // True when the action had not started yet and now never will.
  bool cancel(TimerId id);

  // Drops every pending action and waits for the thread to end.
  void stop();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::string thread_name_;
  DetachedThreadStarter start_thread_;
};

struct TaskRuntimeOptions {
  std::size_t asynchronous_command_threads = 64;
  std::size_t blocking_threads = 32;
  std::function<void()> on_escaped_exception;
  DetachedThreadStarter start_thread = start_detached_named_thread;
};

class TaskRuntime {
 public:
  explicit TaskRuntime(TaskRuntimeOptions options = {});

  TaskPool& asynchronous_commands() { return asynchronous_commands_; }
  TaskPool& blocking() { return blocking_; }
  TaskTimer& timer() { return timer_; }

 private:
  TaskPool asynchronous_commands_;
  TaskPool blocking_;
  TaskTimer timer_;
};

}  // namespace tamrel
