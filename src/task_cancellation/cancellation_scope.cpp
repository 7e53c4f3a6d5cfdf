#include "task_cancellation/cancellation_scope.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace tamrel {

struct CancellationCallback::State {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  // Wakes cancellation waiters, and callback drops waiting for a running callback.
  std::condition_variable changed;
  // Callbacks not yet run, in registration order.
  std::map<std::uint64_t, std::function<void()>> callbacks;
  std::uint64_t next_id = 1;
  // The thread that is running the callbacks of the cancel, and the callback it runs (0 when
  // none).
  std::thread::id cancelling_thread;
  std::uint64_t running_id = 0;
};

namespace {

void run_callback(const std::function<void()>& callback) noexcept { callback(); }

}  // namespace

CancellationCallback::CancellationCallback(CancellationCallback&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancellationCallback& CancellationCallback::operator=(CancellationCallback&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

CancellationCallback::~CancellationCallback() { reset(); }

void CancellationCallback::reset() noexcept {
  auto state = std::exchange(state_, nullptr);
  if (!state) return;
  std::unique_lock lock(state->mutex);
  const bool on_cancelling_thread = state->cancelling_thread == std::this_thread::get_id();
  // Before the cancel the callback is simply removed. Once the scope is cancelled every
  // registered callback is due: the drop waits until the cancelling thread has run it, unless
  // this is that thread (a callback dropping a registration).
  if (!state->cancelled.load(std::memory_order_relaxed) || on_cancelling_thread) {
    state->callbacks.erase(id_);
    return;
  }
  state->changed.wait(lock, [&] { return !state->callbacks.contains(id_) && state->running_id != id_; });
}

CancellationScope::CancellationScope() : state_(std::make_shared<CancellationCallback::State>()) {}

bool CancellationScope::cancel() const {
  std::unique_lock lock(state_->mutex);
  // Set under the mutex, so that a waiter or a drop that tests the flag under it sees either the
  // scope before the cancel or the cancel with all its callbacks due.
  if (state_->cancelled.exchange(true, std::memory_order_acq_rel)) return false;
  state_->changed.notify_all();
  state_->cancelling_thread = std::this_thread::get_id();
  // Callbacks run one by one outside the lock, so that one may cancel other scopes or wait.
  while (!state_->callbacks.empty()) {
    auto first = state_->callbacks.begin();
    std::function<void()> callback = std::move(first->second);
    state_->running_id = first->first;
    state_->callbacks.erase(first);
    lock.unlock();
    run_callback(callback);
    callback = nullptr;
    lock.lock();
    state_->running_id = 0;
    state_->changed.notify_all();
  }
  state_->cancelling_thread = std::thread::id();
  return true;
}

bool CancellationScope::is_cancelled() const {
  return state_->cancelled.load(std::memory_order_acquire);
}

void CancellationScope::wait_for_cancellation() const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] { return is_cancelled(); });
}

bool CancellationScope::wait_for_cancellation_for(std::chrono::nanoseconds limit) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, limit, [&] { return is_cancelled(); });
}

CancellationCallback CancellationScope::on_cancel(std::function<void()> callback) const {
  {
    std::lock_guard lock(state_->mutex);
    if (!is_cancelled()) {
      const std::uint64_t id = state_->next_id++;
      state_->callbacks.emplace(id, std::move(callback));
      return CancellationCallback(state_, id);
    }
  }
  run_callback(callback);
  return CancellationCallback();
}

}  // namespace tamrel
