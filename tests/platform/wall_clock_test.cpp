// The wall clock: the system clock reads the real time, the fake answers what a test set, and
// the installed clock is what platform_now_unix_ms reads.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/wall_clock.h"

namespace tamrel::platform {
namespace {

std::int64_t system_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST(WallClock, SystemClockReadsTheRealTime) {
  SystemWallClock clock;
  const std::int64_t before = system_now_ms();
  const auto now = clock.now_unix_ms();
  const std::int64_t after = system_now_ms();
  ASSERT_TRUE(now.has_value());
  EXPECT_GE(*now, before);
  EXPECT_LE(*now, after);
}

TEST(WallClock, FakeClockCanBeSetAdvancedAndMadeToFail) {
  FakeWallClock clock(1'700'000'000'000);
  EXPECT_EQ(clock.now_unix_ms().value(), 1'700'000'000'000);
  clock.advance(1'500);
  EXPECT_EQ(clock.now_unix_ms().value(), 1'700'000'001'500);
  clock.fail_with("clock went backwards");
  EXPECT_EQ(clock.now_unix_ms().error(), "clock went backwards");
  clock.succeed();
  EXPECT_EQ(clock.now_unix_ms().value(), 1'700'000'001'500);
  clock.fail_with("again");
  clock.set(-5);  // setting a time also ends the failure
  EXPECT_EQ(clock.now_unix_ms().value(), -5);
}

TEST(WallClock, InstalledClockIsWhatThePlatformReadsUntilTheScopeEnds) {
  FakeWallClock fake(42);
  {
    ScopedWallClock installed(fake);
    EXPECT_EQ(platform_now_unix_ms().value(), 42);
    fake.fail_with("no clock");
    EXPECT_EQ(platform_now_unix_ms().error(), "no clock");
  }
  const auto now = platform_now_unix_ms();
  ASSERT_TRUE(now.has_value());
  EXPECT_GT(*now, 1'600'000'000'000);
}

}  // namespace
}  // namespace tamrel::platform
