// The timer behind temporary diagnostic filters. One long-lived thread,
// "tamrel-diagnostic-filter-expiry", holds only the latest pending restore: every filter change
// advances the expiry generation, so an earlier restore could never act anyway, and keeping one
// thread behaves exactly like one sleeping thread per request. The thread starts with the first
// request. Time comes from an ExpiryTimeSource so that tests move it by hand.
//
// schedule() may be called from any thread; the restore runs on the timer thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tamrel {

// A monotonic time line that the timer waits on.
class ExpiryTimeSource {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~ExpiryTimeSource() = default;
  virtual TimePoint now() const = 0;
  // Waits on `wake` (with `lock` held on entry and exit) until `deadline` on this time line or
  // a notification of `wake`, whichever comes first; may return early.
  virtual void wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                          TimePoint deadline) = 0;
};

// The steady clock.
class SteadyExpiryTimeSource final : public ExpiryTimeSource {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                  TimePoint deadline) override {
    wake.wait_until(lock, deadline);
  }
};

class DiagnosticFilterExpiry {
 public:
  // Called on the timer thread when a restore falls due.
  using Restore = std::function<void(const std::string& previous_text, std::uint64_t seconds,
                                     std::uint64_t generation)>;

  DiagnosticFilterExpiry(ExpiryTimeSource& time, Restore restore);
  DiagnosticFilterExpiry(const DiagnosticFilterExpiry&) = delete;
  DiagnosticFilterExpiry& operator=(const DiagnosticFilterExpiry&) = delete;
  // Stops the thread; a pending restore is dropped.
  ~DiagnosticFilterExpiry();

  // Arms a restore of `previous_text` after `seconds`, replacing any pending one. False when
  // the timer thread could not be started.
  bool schedule(std::string previous_text, std::uint64_t seconds, std::uint64_t generation);

  // True from schedule() until the restore it armed has run (or was replaced).
  [[nodiscard]] bool has_pending_restore() const;

 private:
  struct Pending {
    std::string previous_text;
    std::uint64_t seconds = 0;
    std::uint64_t generation = 0;
    ExpiryTimeSource::TimePoint due;
    std::uint64_t request = 0;
  };

  void run();

  ExpiryTimeSource& time_;
  Restore restore_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Pending> pending_;
  std::uint64_t requests_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tamrel
