#include "database/database.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tamrel::database {
namespace detail {

// A plain mutex and a flag rather than the shared PoisonableMutex: every database operation of
// the process passes this lock, and the flag costs nothing on the way in.
struct SharedConnection {
  explicit SharedConnection(sqlite::Connection opened) : connection(std::move(opened)) {}

  std::mutex lock;
  bool poisoned = false;  // guarded by `lock`; never cleared
  // The thread inside with_connection, so that a re-entrant call is caught before it deadlocks.
  std::atomic<std::thread::id> holder{};
  sqlite::Connection connection;
};

ConnectionAccess::ConnectionAccess(const Database& database) : shared_(database.shared_.get()) {
#ifndef NDEBUG
  if (shared_->holder.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    std::fputs(
        "tamrel: with_connection was called again from inside a database operation on the same "
        "thread; "
        "the connection lock is not re-entrant\n",
        stderr);
    std::abort();
  }
#endif
  // No time limit: the wait is what connectionWaitMicros measures.
  shared_->lock.lock();
  if (shared_->poisoned) {
    release();
    return;
  }
  shared_->holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

ConnectionAccess::~ConnectionAccess() { release(); }

bool ConnectionAccess::poisoned() const { return !held_; }

sqlite::Connection& ConnectionAccess::connection() const { return shared_->connection; }

void ConnectionAccess::release() {
  if (!held_) return;
  held_ = false;
  shared_->holder.store(std::thread::id{}, std::memory_order_relaxed);
  shared_->lock.unlock();
}

void ConnectionAccess::poison_and_release() {
  if (held_) shared_->poisoned = true;
  release();
}

std::uint64_t elapsed_micros(std::chrono::steady_clock::time_point from,
                             std::chrono::steady_clock::time_point to) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
  if (nanoseconds <= 0) return 0;
  // Whole microseconds, truncated. A signed 64-bit nanosecond count divided by 1000 always fits
  // an unsigned 64-bit value, so the saturation at 2^64 - 1 can never be reached here.
  return static_cast<std::uint64_t>(nanoseconds) / 1000U;
}

}  // namespace detail

Database::Database(sqlite::Connection connection)
    : shared_(std::make_shared<detail::SharedConnection>(std::move(connection))) {}

}  // namespace tamrel::database
