// PoisonableMutex<T> is a mutex that owns the value it guards and remembers a failure inside
// its critical section: when an exception leaves a scope while that scope holds the lock, the
// mutex becomes poisoned for the rest of its life, and every later lock() answers
// LockPoisoned instead of handing out a value that may be half-updated. Process-wide registries
// use it so that one failed update turns into a clear "_unavailable" answer rather than silent
// corruption. Any thread may lock it; the guard must be released on the thread that took it.
#pragma once

#include <atomic>
#include <exception>
#include <expected>
#include <mutex>
#include <utility>

namespace tamrel {

// The failure of taking a poisoned lock.
struct LockPoisoned {
  friend bool operator==(const LockPoisoned&, const LockPoisoned&) = default;
};

// Marks `poisoned` when the scope that owns this watcher is left by an exception.
class PoisonOnUnwind {
 public:
  explicit PoisonOnUnwind(std::atomic<bool>& poisoned)
      : poisoned_(&poisoned), exceptions_at_entry_(std::uncaught_exceptions()) {}
  PoisonOnUnwind(PoisonOnUnwind&& other) noexcept
      : poisoned_(std::exchange(other.poisoned_, nullptr)),
        exceptions_at_entry_(other.exceptions_at_entry_) {}
  PoisonOnUnwind(const PoisonOnUnwind&) = delete;
  PoisonOnUnwind& operator=(const PoisonOnUnwind&) = delete;
  PoisonOnUnwind& operator=(PoisonOnUnwind&&) = delete;
  ~PoisonOnUnwind() {
    if (poisoned_ != nullptr && std::uncaught_exceptions() > exceptions_at_entry_) {
      poisoned_->store(true, std::memory_order_release);
    }
  }

 private:
  std::atomic<bool>* poisoned_;
  int exceptions_at_entry_;
};

// Exclusive access to a guarded value: releases the lock `Lock` when it goes, and poisons the
// owner if that happens because an exception is leaving the holding scope.
template <class Lock, class T>
class PoisoningGuard {
 public:
  PoisoningGuard(Lock lock, T* value, std::atomic<bool>& poisoned)
      : lock_(std::move(lock)), value_(value), watcher_(poisoned) {}

  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  Lock lock_;
  T* value_;
  // Declared last so that it is destroyed first: the flag is set before the lock is released.
  PoisonOnUnwind watcher_;
};

template <class T>
class PoisonableMutex {
 public:
  using Guard = PoisoningGuard<std::unique_lock<std::mutex>, T>;

  PoisonableMutex() = default;
  explicit PoisonableMutex(T value) : value_(std::move(value)) {}
  PoisonableMutex(const PoisonableMutex&) = delete;
  PoisonableMutex& operator=(const PoisonableMutex&) = delete;

  // Blocks until the lock is free. A poisoned mutex is released again at once.
  std::expected<Guard, LockPoisoned> lock() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (poisoned_.load(std::memory_order_acquire)) return std::unexpected(LockPoisoned{});
    return Guard(std::move(lock), &value_, poisoned_);
  }

  [[nodiscard]] bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

  // Leaves the mutex poisoned as a holder that failed midway would: waits for the current holder,
  // then poisons. For tests of the paths that answer a poisoned lock.
  void poison_for_testing() {
    std::lock_guard<std::mutex> lock(mutex_);
    poisoned_.store(true, std::memory_order_release);
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace tamrel
