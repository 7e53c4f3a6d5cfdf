#include "platform/wall_clock.h"

#include <cerrno>
#include <ctime>
#include <system_error>

namespace tamrel::platform {

namespace {

SystemWallClock& system_wall_clock() {
  static SystemWallClock clock;
  return clock;
}

std::atomic<WallClock*>& installed_clock() {
  static std::atomic<WallClock*> clock{&system_wall_clock()};
  return clock;
}

}  // namespace

std::expected<std::int64_t, std::string> SystemWallClock::now_unix_ms() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return std::unexpected(std::error_code(errno, std::system_category()).message());
  }
  // Floor division keeps instants before 1970 ordered (-1 ms, not 0, just before the epoch).
  const std::int64_t seconds = now.tv_sec;
  return seconds * 1000 + now.tv_nsec / 1'000'000;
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

WallClock& install_wall_clock(WallClock& clock) {
  return *installed_clock().exchange(&clock, std::memory_order_acq_rel);
}

std::expected<std::int64_t, std::string> platform_now_unix_ms() {
  return installed_clock().load(std::memory_order_acquire)->now_unix_ms();
}

CommandError invalid_system_clock(std::string clock_text) {
  return CommandError("invalid_system_clock", std::move(clock_text));
}

Result<std::int64_t> current_unix_ms() {
  auto now = platform_now_unix_ms();
  if (!now) return std::unexpected(invalid_system_clock(std::move(now.error())));
  return *now;
}

}  // namespace tamrel::platform
