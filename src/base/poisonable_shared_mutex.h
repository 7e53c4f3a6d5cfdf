// PoisonableSharedMutex<T> is a reader-writer lock that owns the value it guards. Many readers
// may hold it at once, or one writer. An exception that leaves a scope holding the write lock
// poisons it for good (see PoisonableMutex); read() and write() then answer LockPoisoned. A
// reader that fails changes nothing and does not poison. Any thread may use it; a guard is
// released on the thread that took it.
#pragma once

#include <atomic>
#include <expected>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "base/poisonable_mutex.h"

namespace tamrel {

template <class T>
class PoisonableSharedMutex {
 public:
  class ReadGuard {
   public:
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }

   private:
    friend class PoisonableSharedMutex;
    ReadGuard(std::shared_lock<std::shared_mutex> lock, const T* value)
        : lock_(std::move(lock)), value_(value) {}

    std::shared_lock<std::shared_mutex> lock_;
    const T* value_;
  };

  using WriteGuard = PoisoningGuard<std::unique_lock<std::shared_mutex>, T>;

  PoisonableSharedMutex() = default;
  explicit PoisonableSharedMutex(T value) : value_(std::move(value)) {}
  PoisonableSharedMutex(const PoisonableSharedMutex&) = delete;
  PoisonableSharedMutex& operator=(const PoisonableSharedMutex&) = delete;

  std::expected<ReadGuard, LockPoisoned> read() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    if (poisoned_.load(std::memory_order_acquire)) return std::unexpected(LockPoisoned{});
    return ReadGuard(std::move(lock), &value_);
  }

  std::expected<WriteGuard, LockPoisoned> write() {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    if (poisoned_.load(std::memory_order_acquire)) return std::unexpected(LockPoisoned{});
    return WriteGuard(std::move(lock), &value_, poisoned_);
  }

  [[nodiscard]] bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

  // Leaves the lock poisoned as a writer that failed midway would: waits for every current holder,
  // then poisons. For tests of the paths that answer a poisoned lock.
  void poison_for_testing() {
    std::lock_guard<std::shared_mutex> lock(mutex_);
    poisoned_.store(true, std::memory_order_release);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace tamrel
