// Holds a DiagnosticLog's writer thread before each message it takes, letting a test decide how
// many messages pass. Installed through DiagnosticLog::Options::before_writer_message.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace tamrel::testing {

class WriterGate {
 public:
  std::function<void()> hook() {
    return [this] { before_message(); };
  }

  // Blocks until the writer has taken `count` messages in all (it waits at the gate with the
  // last one taken off the queue).
  void wait_until_taken(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return taken_ >= count; });
  }

  void let_through(int count) {
    std::lock_guard lock(mutex_);
    permits_ += count;
    changed_.notify_all();
  }

  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  void before_message() {
    std::unique_lock lock(mutex_);
    ++taken_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || permits_ > 0; });
    if (!open_) --permits_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int taken_ = 0;
  int permits_ = 0;
  bool open_ = false;
};

}  // namespace tamrel::testing
