// The DiagnosticFilter test suite's fixture: a DiagnosticLog started in a temporary directory
// whose temporary filters expire on a time line that moves only when the test says so, with
// helpers to change the filter, let time pass and read the events written. One test thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "logging/diagnostic_commands.h"

namespace tamrel::filter_testing {

using namespace std::chrono_literals;
using testing::TemporaryDirectory;

// A time line that moves only when the test says so. A waiter is woken by advance(); the
// registration and the time check share one lock, so no advance is missed.
class ManualExpiryTime final : public ExpiryTimeSource {
 public:
  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                  TimePoint deadline) override {
    const Waiter waiter{lock.mutex(), &wake};
    {
      std::lock_guard registry(mutex_);
      if (now_ >= deadline) return;
      waiters_.push_back(waiter);
    }
    wake.wait(lock);
    std::lock_guard registry(mutex_);
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), waiter));
  }

  void advance(std::chrono::seconds by) {
    std::vector<Waiter> waiting;
    {
      std::lock_guard lock(mutex_);
      now_ += by;
      waiting = waiters_;
    }
    for (const Waiter& waiter : waiting) {
      std::lock_guard lock(*waiter.mutex);
      waiter.wake->notify_all();
    }
  }

 private:
  struct Waiter {
    std::mutex* mutex;
    std::condition_variable* wake;
    friend bool operator==(const Waiter&, const Waiter&) = default;
  };
  mutable std::mutex mutex_;
  TimePoint now_{};
  std::vector<Waiter> waiters_;
};

class DiagnosticFilter : public ::testing::Test {
 protected:
  DiagnosticFilter() : log_({.expiry_time = &time_, .before_writer_message = {}}) {
    log_.init(directory_.path());
  }

  Result<json::Value> set(const std::string& filter, std::optional<std::uint64_t> seconds = std::nullopt) {
    return set_diagnostic_filter(log_, SetDiagnosticFilterInput{filter, seconds});
  }

  // Moves time on and waits until the timer has dealt with a restore that fell due.
  void pass(std::chrono::seconds by) {
    time_.advance(by);
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (log_.has_pending_filter_restore() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(1ms);
    }
  }

  std::vector<json::Value> events(std::string_view code) {
    std::vector<json::Value> matching;
    for (auto& line : testing::flushed_log_lines(log_)) {
      if (*line.find("event") == json::Value(code)) matching.push_back(std::move(line));
    }
    return matching;
  }

  std::string filter() { return log_.filters().current_text(); }

  ManualExpiryTime time_;
  TemporaryDirectory directory_;
  DiagnosticLog log_;
};

}  // namespace tamrel::filter_testing
