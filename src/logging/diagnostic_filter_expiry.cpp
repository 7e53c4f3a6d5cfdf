#include "logging/diagnostic_filter_expiry.h"

#include <utility>

#include "base/named_thread.h"

namespace tamrel {

DiagnosticFilterExpiry::DiagnosticFilterExpiry(ExpiryTimeSource& time, Restore restore)
    : time_(time), restore_(std::move(restore)) {}

DiagnosticFilterExpiry::~DiagnosticFilterExpiry() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool DiagnosticFilterExpiry::schedule(std::string previous_text, std::uint64_t seconds,
                                      std::uint64_t generation) {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) {
    auto started = start_named_thread("tamrel-diagnostic-filter-expiry", [this] { run(); });
    if (!started) return false;
    thread_ = std::move(*started);
  }
  pending_ = Pending{std::move(previous_text), seconds, generation,
                     time_.now() + std::chrono::seconds(seconds), ++requests_};
  lock.unlock();
  wake_.notify_all();
  return true;
}

bool DiagnosticFilterExpiry::has_pending_restore() const {
  std::lock_guard lock(mutex_);
  return pending_.has_value();
}

void DiagnosticFilterExpiry::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!pending_) {
      wake_.wait(lock);
      continue;
    }
    if (time_.now() < pending_->due) {
      time_.wait_until(wake_, lock, pending_->due);
      continue;
    }
    const Pending due = *pending_;
    lock.unlock();
    restore_(due.previous_text, due.seconds, due.generation);
    lock.lock();
    // A request that arrived during the restore stays pending.
    if (pending_ && pending_->request == due.request) pending_.reset();
  }
}

}  // namespace tamrel
