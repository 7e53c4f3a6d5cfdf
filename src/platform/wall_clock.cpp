#include "platform/wall_clock.h"

#include <fmt/core.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/platform_runtime.h"

namespace tamrel::platform {

std::expected<std::int64_t, std::string> unix_ms_from_realtime(std::int64_t seconds, std::int64_t nanoseconds) {
  if (seconds < 0) {
    // How far before the epoch, as the distance from the reading up to 1970-01-01T00:00:00Z.
    const __int128 before_ns = -(static_cast<__int128>(seconds) * 1'000'000'000 + nanoseconds);
    return std::unexpected(fmt::format("The system clock is before the Unix epoch: the clock reads {}.{:09} seconds "
                                       "before 1970-01-01T00:00:00Z.",
                                       static_cast<std::int64_t>(before_ns / 1'000'000'000),
                                       static_cast<std::int64_t>(before_ns % 1'000'000'000)));
  }
  const __int128 milliseconds = static_cast<__int128>(seconds) * 1000 + nanoseconds / 1'000'000;
  if (milliseconds > std::numeric_limits<std::int64_t>::max()) {
    return std::unexpected(std::string("The current timestamp is outside the supported integer range."));
  }
  return static_cast<std::int64_t>(milliseconds);
}

std::expected<std::int64_t, std::string> SystemWallClock::now_unix_ms() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return std::unexpected(std::error_code(errno, std::system_category()).message());
  }
  return unix_ms_from_realtime(now.tv_sec, now.tv_nsec);
}

std::expected<std::int64_t, std::string> FakeWallClock::now_unix_ms() {
  std::lock_guard lock(mutex_);
  if (failing_) return std::unexpected(failure_);
  return now_ms_;
}

void FakeWallClock::set(std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  now_ms_ = now_ms;
  failing_ = false;
}

void FakeWallClock::advance(std::int64_t delta_ms) {
  std::lock_guard lock(mutex_);
  now_ms_ += delta_ms;
}

void FakeWallClock::fail_with(std::string text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
  failing_ = true;
}

void FakeWallClock::succeed() {
  std::lock_guard lock(mutex_);
  failing_ = false;
}

ScopedWallClock::ScopedWallClock(WallClock& clock)
    : previous_(process_platform_runtime_slot().exchange_clock(std::shared_ptr<WallClock>(&clock, [](WallClock*) {}))) {}

ScopedWallClock::~ScopedWallClock() {
  if (previous_) process_platform_runtime_slot().exchange_clock(std::move(previous_));
}

std::expected<std::int64_t, std::string> platform_now_unix_ms() { return process_platform_runtime_slot().now_unix_ms(); }

CommandError invalid_system_clock(std::string clock_text) {
  return CommandError("invalid_system_clock", std::move(clock_text));
}

Result<std::int64_t> current_unix_ms() {
  auto now = platform_now_unix_ms();
  if (!now) return std::unexpected(invalid_system_clock(std::move(now.error())));
  return *now;
}

}  // namespace tamrel::platform
