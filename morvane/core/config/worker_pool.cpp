#include "morvane/core/config/worker_pool.h"

#include <latch>
#include <system_error>

#include "base/named_thread.h"
#include "morvane/core/log/log.h"

namespace morvane {
namespace {

constexpr std::string_view kTarget = "morvane::core::config::concurrency";

}  // namespace

void set_current_thread_name(std::string_view name) { tamrel::set_current_thread_name(name); }

WorkerPool::WorkerPool(std::size_t threads, std::string_view name_prefix) {
  const std::size_t count = threads == 0 ? 1 : threads;
  std::latch started(static_cast<std::ptrdiff_t>(count));
  threads_.reserve(count);
  try {
    for (std::size_t index = 0; index < count; ++index) {
      std::string name = std::string(name_prefix) + std::to_string(index);
      threads_.emplace_back([this, index, &started, name = std::move(name)] {
        set_current_thread_name(name);
        if (log::enabled(log::Level::Trace)) {
          log::emit(log::Level::Trace, kTarget, "worker thread started",
                    {log::field("thread_name", std::string_view(name)), log::field("index", index)});
        }
        started.count_down();
        run_worker();
      });
    }
  } catch (...) {
    // Release the latch for the threads that never started, then stop the ones that did.
    started.count_down(static_cast<std::ptrdiff_t>(count - threads_.size()));
    started.wait();
    stop();
    throw;
  }
  started.wait();
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  work_ready_.notify_one();
}

void WorkerPool::run_worker() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping, and nothing left to run
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

bool WorkerPoolCell::install(std::shared_ptr<WorkerPool> pool) {
  std::lock_guard lock(mutex_);
  if (pool_ || !pool) return false;
  pool_ = std::move(pool);
  return true;
}

void WorkerPoolCell::init(std::uint64_t budget) {
  std::call_once(init_once_, [this, budget] {
    std::lock_guard lock(mutex_);
    bool built = false;
    if (!pool_) {
      try {
        pool_ = std::make_shared<WorkerPool>(static_cast<std::size_t>(budget), "morvane-w");
        built = true;
      } catch (const std::exception&) {
        built = false;
      }
    }
    if (!built && log::enabled(log::Level::Debug)) {
      log::emit(log::Level::Debug, kTarget,
                "the process-wide worker pool was already initialised; the existing pool is "
                "reused and the thread budget is not applied",
                {log::field("budget", budget)});
    }
  });
}

WorkerPool* WorkerPoolCell::pool() const {
  std::lock_guard lock(mutex_);
  return pool_.get();
}

WorkerPoolCell& global_worker_pool_cell() {
  // Leaked on purpose, pool included: its threads live until the process ends.
  static WorkerPoolCell* const cell = new WorkerPoolCell();
  return *cell;
}

void init_global_worker_pool(std::uint64_t budget) { global_worker_pool_cell().init(budget); }

bool install_global_worker_pool(std::shared_ptr<WorkerPool> pool) {
  return global_worker_pool_cell().install(std::move(pool));
}

WorkerPool* global_worker_pool() { return global_worker_pool_cell().pool(); }

}  // namespace morvane
