// WorkerPool is a fixed set of named threads that run submitted tasks in submission order; it is
// the library's data-parallel pool. The process-wide pool lives in a WorkerPoolCell: a host may
// install its own pool first, otherwise the first init_global_worker_pool() call builds one with
// exactly the thread budget, and every later call changes nothing.
//
// Any thread may submit tasks and call the cell's functions. The process-wide cell and its pool
// are never destroyed (worker threads must not race static destructors at exit); a pool owned
// elsewhere stops and joins its threads in its destructor, after the queued tasks ran.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace morvane {

class WorkerPool {
 public:
  // Starts exactly `threads` workers named name_prefix + index ("morvane-w3"; the name the OS
  // keeps is cut to 15 bytes) and returns once all of them run. Throws std::system_error when
  // a thread cannot be started; the threads already started are then stopped again.
  WorkerPool(std::size_t threads, std::string_view name_prefix);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);
  [[nodiscard]] std::size_t thread_count() const { return threads_.size(); }

 private:
  void run_worker();
  void stop();

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class WorkerPoolCell {
 public:
  // Installs a host's pool; false (and nothing changes) when the cell already holds a pool.
  bool install(std::shared_ptr<WorkerPool> pool);
  // The first call builds a pool of exactly `budget` threads unless one is installed; when a pool
  // exists or building fails, the existing pool stays in use and a debug event says that the
  // budget was not applied. Later calls do nothing, whatever their budget.
  void init(std::uint64_t budget);
  // The cell's pool, or nullptr before install() or init().
  [[nodiscard]] WorkerPool* pool() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<WorkerPool> pool_;
  std::once_flag init_once_;
};

// The process-wide cell and its shorthands.
WorkerPoolCell& global_worker_pool_cell();
void init_global_worker_pool(std::uint64_t budget);
bool install_global_worker_pool(std::shared_ptr<WorkerPool> pool);
WorkerPool* global_worker_pool();

// Names the calling thread as the application's threads are named: the OS keeps the first 15
// bytes of `name` (the kernel's limit), cut at a UTF-8 character boundary; the full name stays
// with the thread for the logs.
void set_current_thread_name(std::string_view name);

}  // namespace morvane
