#include "base/task_runtime.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "base/named_thread.h"

namespace tamrel {

bool start_detached_named_thread(const std::string& name, std::function<void()> body) {
  auto thread = start_named_thread(name, std::move(body));
  if (!thread) return false;
  thread->detach();
  return true;
}

// Threads hold the shared part, so it outlives the pool object until the last thread is out of
// every member function (a thread may still be inside unlock() when the pool's wait returns).
struct TaskPool::Shared {
  explicit Shared(TaskPoolOptions given) : options(std::move(given)) {}

  TaskPoolOptions options;
  mutable std::mutex mutex;
  std::condition_variable work_arrived;
  std::condition_variable threads_ended;
  std::deque<Task> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;
  bool stopping = false;

  static void run_worker(const std::shared_ptr<Shared>& self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      if (!self->queue.empty()) {
        Task task = std::move(self->queue.front());
        self->queue.pop_front();
        lock.unlock();
        self->run_one(task);
        task = nullptr;  // what the task captured goes before the lock is taken again
        lock.lock();
        continue;
      }
      if (self->stopping) break;
      ++self->idle;
      const bool woken = self->work_arrived.wait_for(lock, self->options.idle_time, [&] {
        return !self->queue.empty() || self->stopping;
      });
      --self->idle;
      if (!woken) break;
    }
    if (--self->threads == 0) self->threads_ended.notify_all();
  }

  void run_one(Task& task) {
    try {
      task();
    } catch (...) {
      if (options.on_escaped_exception) {
        try {
          options.on_escaped_exception();
        } catch (...) {
          // A failing report must not end the worker.
        }
      }
    }
  }
};

TaskPool::TaskPool(TaskPoolOptions options) : shared_(std::make_shared<Shared>(std::move(options))) {}

TaskPool::~TaskPool() { shutdown(); }

bool TaskPool::spawn(Task task) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->stopping) return false;
  shared_->queue.push_back(std::move(task));
  if (shared_->queue.size() > shared_->idle && shared_->threads < shared_->options.maximum_threads) {
    ++shared_->threads;
    const bool started = shared_->options.start_thread(
        shared_->options.thread_name, [shared = shared_] { Shared::run_worker(shared); });
    if (!started) {
      --shared_->threads;
      if (shared_->threads == 0) {
        // Nobody will ever take it: hand the failure back instead of losing the task silently.
        Task dropped = std::move(shared_->queue.back());
        shared_->queue.pop_back();
        lock.unlock();
        return false;
      }
    }
  }
  shared_->work_arrived.notify_one();
  return true;
}

void TaskPool::shutdown() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->work_arrived.notify_all();
  shared_->threads_ended.wait(lock, [&] { return shared_->threads == 0; });
}

std::size_t TaskPool::thread_count() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->threads;
}

struct TaskTimer::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::multimap<Clock::time_point, TimerId> deadlines;
  std::map<TimerId, std::pair<Clock::time_point, Task>> pending;
  TimerId next_id = 1;
  bool thread_running = false;
  bool stopping = false;
  std::condition_variable thread_ended;

  static void run(const std::shared_ptr<Shared>& self) {
    std::unique_lock lock(self->mutex);
    while (!self->stopping) {
      if (self->deadlines.empty()) {
        self->changed.wait(lock);
        continue;
      }
      auto earliest = self->deadlines.begin();
      if (Clock::now() < earliest->first) {
        self->changed.wait_until(lock, earliest->first);
        continue;
      }
      const TimerId id = earliest->second;
      self->deadlines.erase(earliest);
      auto found = self->pending.find(id);
      if (found == self->pending.end()) continue;
      Task action = std::move(found->second.second);
      self->pending.erase(found);
      lock.unlock();
      try {
        action();
      } catch (...) {
        // Timer actions hand real work to a pool; a throwing one is dropped.
      }
      action = nullptr;
      lock.lock();
    }
    self->thread_running = false;
    self->thread_ended.notify_all();
  }
};

TaskTimer::TaskTimer(std::string thread_name, DetachedThreadStarter start_thread)
    : shared_(std::make_shared<Shared>()), thread_name_(std::move(thread_name)),
      start_thread_(std::move(start_thread)) {}

TaskTimer::~TaskTimer() { stop(); }

TaskTimer::TimerId TaskTimer::schedule_after(std::chrono::nanoseconds delay, Task action) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->stopping) return 0;
  if (!shared_->thread_running) {
    if (!start_thread_(thread_name_, [shared = shared_] { Shared::run(shared); })) return 0;
    shared_->thread_running = true;
  }
  const TimerId id = shared_->next_id++;
  // A delay past the clock's range means "never" rather than an overflowed, early deadline; a
  // negative one means "now".
  const Clock::time_point now = Clock::now();
  const auto room = Clock::time_point::max() - now;
  const Clock::time_point deadline =
      delay <= std::chrono::nanoseconds::zero() ? now
      : delay >= room                            ? Clock::time_point::max()
                                                 : now + std::chrono::duration_cast<Clock::duration>(delay);
  shared_->deadlines.emplace(deadline, id);
  shared_->pending.emplace(id, std::make_pair(deadline, std::move(action)));
  shared_->changed.notify_one();
  return id;
}

bool TaskTimer::cancel(TimerId id) {
  Task dropped;
  std::lock_guard lock(shared_->mutex);
  auto found = shared_->pending.find(id);
  if (found == shared_->pending.end()) return false;
  dropped = std::move(found->second.second);
  shared_->pending.erase(found);
  return true;
}

void TaskTimer::stop() {
  std::map<TimerId, std::pair<Clock::time_point, Task>> dropped;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->changed.notify_all();
    shared_->thread_ended.wait(lock, [&] { return !shared_->thread_running; });
    dropped.swap(shared_->pending);
    shared_->deadlines.clear();
  }
}

TaskRuntime::TaskRuntime(TaskRuntimeOptions options)
    : asynchronous_commands_(TaskPoolOptions{.thread_name = "tamrel-async-commands",
                                             .maximum_threads = options.asynchronous_command_threads,
                                             .on_escaped_exception = options.on_escaped_exception,
                                             .start_thread = options.start_thread}),
      blocking_(TaskPoolOptions{.thread_name = "tamrel-blocking",
                                .maximum_threads = options.blocking_threads,
                                .on_escaped_exception = options.on_escaped_exception,
                                .start_thread = options.start_thread}),
      timer_("tamrel-timer", options.start_thread) {}

}  // namespace tamrel
