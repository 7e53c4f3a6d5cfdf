// Database is the managed state of the library database: a cheaply copyable, reference-counted
// handle to the one library connection and the one lock that guards it. Copies share the
// connection, which closes when the last copy is dropped. The connection is opened without
// SQLite's own mutex, so this lock is its only guard, and `with_connection` is the only way to
// use the connection once the handle exists.
//
// with_connection(database, operation), callable from any thread:
//   - waits for the lock without a time limit; a poisoned lock answers "database_lock_poisoned"
//     without running anything and without logging;
//   - runs `operation(connection)` with exclusive use of the connection; the operation returns
//     Result<T> and must not keep the connection or anything borrowed from it;
//   - measures the wait for the lock and the run (the run's end is taken while the lock is still
//     held), releases the lock, then emits the debug event "database_operation_completed"
//     (target "database.connection") with `connectionWaitMicros`, `executionMicros`, `failed`;
//     when the diagnostic filter drops that event, as the default filter does, the clock is not
//     read at all;
//   - returns the operation's result unchanged.
// An exception that escapes the operation poisons the lock for the rest of the process, writes
// no event, and goes on to the caller. The lock is not re-entrant: an operation must never call
// with_connection on the same Database; debug builds abort with a message instead of
// deadlocking.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/command_error.h"
#include "database/database_diagnostics.h"
#include "database/database_errors.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

class Database;

namespace detail {

template <class R>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

struct SharedConnection;

// Holds the connection lock for one with_connection call; released at the latest when dropped.
class ConnectionAccess {
 public:
  explicit ConnectionAccess(const Database& database);
  ConnectionAccess(const ConnectionAccess&) = delete;
  ConnectionAccess& operator=(const ConnectionAccess&) = delete;
  ~ConnectionAccess();

  [[nodiscard]] bool poisoned() const;
  [[nodiscard]] sqlite::Connection& connection() const;
  void release();
  // Marks the lock poisoned for the rest of the process, then releases it.
  void poison_and_release();

 private:
  SharedConnection* shared_;
  bool held_ = true;
};

// Whole microseconds between two readings of the monotonic clock; a negative span counts as 0.
std::uint64_t elapsed_micros(std::chrono::steady_clock::time_point from,
                             std::chrono::steady_clock::time_point to);

}  // namespace detail

class Database {
 public:
  explicit Database(sqlite::Connection connection);

 private:
  friend class detail::ConnectionAccess;
  std::shared_ptr<detail::SharedConnection> shared_;
};

template <class Operation>
requires std::invocable<Operation&, sqlite::Connection&> &&
    detail::IsResult<std::invoke_result_t<Operation&, sqlite::Connection&>>::value
        std::invoke_result_t<Operation&, sqlite::Connection&>
        with_connection(const Database& database, Operation&& operation) {
  using Outcome = std::invoke_result_t<Operation&, sqlite::Connection&>;
  using Clock = std::chrono::steady_clock;
  // The clock is read only when the completion event would be written: under the default
  // filter the wrapper costs one filter check and the lock.
  const bool timed = diagnostics::operation_completed_enabled();
  const Clock::time_point requested = timed ? Clock::now() : Clock::time_point{};
  detail::ConnectionAccess access(database);
  if (access.poisoned()) return std::unexpected(errors::lock_poisoned());
  const Clock::time_point started = timed ? Clock::now() : Clock::time_point{};
  Outcome outcome = [&]() -> Outcome {
    try {
      return std::invoke(operation, access.connection());
    } catch (...) {
      access.poison_and_release();
      throw;
    }
  }();
  const Clock::time_point finished = timed ? Clock::now() : Clock::time_point{};
  access.release();
  if (timed) {
    diagnostics::operation_completed(detail::elapsed_micros(requested, started),
                                     detail::elapsed_micros(started, finished),
                                     !outcome.has_value());
  }
  return outcome;
}

}  // namespace tamrel::database
