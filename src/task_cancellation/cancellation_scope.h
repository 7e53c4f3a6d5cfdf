// CancellationScope: the cancellation state that a long task carries and that every holder
// (registries, the task's own code, waiters) shares by cloning the handle. A scope starts
// uncancelled and, once cancelled, stays cancelled.
//
// cancel() sets the flag with an atomic exchange; only the call that turns it from false to true
// wakes the waiters and runs the registered callbacks, so cancelling twice is harmless.
// Waiting is blocking (the application runs its work on threads): a waiter registers under the
// scope's mutex before it tests the flag and tests it again after every wake-up, so a cancel that
// lands between the test and the wait is never missed.
//
// on_cancel(callback) lets blocking work (a transfer, a child process) be aborted from the
// cancelling thread: the callback runs once, on the thread that cancels, or at once on the
// registering thread when the scope is cancelled already. Dropping the returned registration
// before the cancel removes the callback. Once the scope is cancelled, every callback registered
// before is due: a drop on another thread waits until the cancelling thread has run it, so it
// has run by the time the drop returns and nothing it uses goes away underneath it. A callback
// may drop registrations itself (its own included; one not yet run then never runs). Callbacks
// must not throw.
//
// All members may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace tamrel {

class CancellationScope;

// The handle of one on_cancel callback; dropping it removes the callback. Move-only.
class CancellationCallback {
 public:
  CancellationCallback() = default;
  CancellationCallback(CancellationCallback&& other) noexcept;
  CancellationCallback& operator=(CancellationCallback&& other) noexcept;
  CancellationCallback(const CancellationCallback&) = delete;
  CancellationCallback& operator=(const CancellationCallback&) = delete;
  ~CancellationCallback();

  // Removes the callback now (waiting for it when it is running on another thread).
  void reset() noexcept;

 private:
  friend class CancellationScope;
  struct State;
  CancellationCallback(std::shared_ptr<State> state, std::uint64_t id)
      : state_(std::move(state)), id_(id) {}

  std::shared_ptr<State> state_;
  std::uint64_t id_ = 0;
};

class CancellationScope {
 public:
  // A new, uncancelled scope with no waiters.
  CancellationScope();

  // Cancels the scope. True when this call did it, false when it was cancelled before.
  bool cancel() const;

  [[nodiscard]] bool is_cancelled() const;

  // Blocks until the scope is cancelled; returns at once when it already is.
  void wait_for_cancellation() const;

  // As wait_for_cancellation, for at most `limit`. True when the scope is cancelled.
  bool wait_for_cancellation_for(std::chrono::nanoseconds limit) const;

  // Runs `callback` once when the scope is cancelled (see the header comment).
  [[nodiscard]] CancellationCallback on_cancel(std::function<void()> callback) const;

  // True when both handles share one scope.
  [[nodiscard]] bool same_scope(const CancellationScope& other) const { return state_ == other.state_; }

 private:
  std::shared_ptr<CancellationCallback::State> state_;
};

// A new, uncancelled scope.
inline CancellationScope new_cancellation_scope() { return CancellationScope(); }

}  // namespace tamrel
