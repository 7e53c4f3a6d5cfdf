// The wall clock of the platform runtime: the current time as signed milliseconds since the
// Unix epoch, or the clock's failure text. Everything that stamps time reads it through
// platform_now_unix_ms, which asks the clock of the process-wide platform runtime
// (platform/platform_runtime.h); tests put a FakeWallClock there for a scope (ScopedWallClock)
// and can set, advance or fail it. Callers report a failure as "invalid_system_clock" with the
// text as message (current_unix_ms answers exactly that); the diagnostic log writes 0 instead.
//
// platform_now_unix_ms and current_unix_ms may be called from any thread. A clock put in place by
// ScopedWallClock must outlive the scope.
#pragma once

#include <atomic>
#include <memory>
#include <cstdint>
#include <expected>
#include <mutex>
#include <string>

#include "base/command_error.h"

namespace tamrel::platform {

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::expected<std::int64_t, std::string> now_unix_ms() = 0;
};

// The system's real-time clock.
class SystemWallClock final : public WallClock {
 public:
  std::expected<std::int64_t, std::string> now_unix_ms() override;
};

// A clock that answers what the test set; any thread may use it.
class FakeWallClock final : public WallClock {
 public:
  explicit FakeWallClock(std::int64_t now_ms = 0) : now_ms_(now_ms) {}

  std::expected<std::int64_t, std::string> now_unix_ms() override;

  void set(std::int64_t now_ms);
  void advance(std::int64_t delta_ms);
  // Every reading fails with `text` until set() or succeed() is called.
  void fail_with(std::string text);
  void succeed();

 private:
  std::mutex mutex_;
  std::int64_t now_ms_;
  std::string failure_;
  bool failing_ = false;
};

// Makes `clock` the clock of the process-wide platform runtime for the life of the scope and
// puts the previous one back at its end.
class ScopedWallClock {
 public:
  explicit ScopedWallClock(WallClock& clock);
  ScopedWallClock(const ScopedWallClock&) = delete;
  ScopedWallClock& operator=(const ScopedWallClock&) = delete;
  ~ScopedWallClock();

 private:
  std::shared_ptr<WallClock> previous_;
};

// The milliseconds of a real-time clock reading (seconds and nanoseconds since the epoch, the
// nanoseconds from 0 to 999,999,999): whole seconds × 1000 + nanoseconds ÷ 1,000,000. A reading
// before the epoch fails with "The system clock is before the Unix epoch: " and how far before;
// one beyond the signed 64-bit range with "The current timestamp is outside the supported integer
// range.".
std::expected<std::int64_t, std::string> unix_ms_from_realtime(std::int64_t seconds, std::int64_t nanoseconds);

std::expected<std::int64_t, std::string> platform_now_unix_ms();

// "invalid_system_clock" with `clock_text`, the clock's own failure text, as its message.
CommandError invalid_system_clock(std::string clock_text);

// The installed clock's reading, or invalid_system_clock.
Result<std::int64_t> current_unix_ms();

}  // namespace tamrel::platform
