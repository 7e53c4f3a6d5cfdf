// The platform runtime: its desktop and fake forms, the process-wide slot before and after
// installation and with a damaged lock, the calendar, and the wall clock's edges.
#include "platform/platform_runtime.h"

#include <gtest/gtest.h>

#include <limits>

namespace tamrel::platform {
namespace {

TEST(PlatformRuntime, CopiesShareTheirServicesAndTheLifecycleState) {
  const PlatformRuntime runtime = fake_platform_runtime("io.vantor.kelbrand.tamrel.dev", 1'000);
  const PlatformRuntime copy = runtime;
  EXPECT_EQ(copy.lifecycle, runtime.lifecycle);
  EXPECT_EQ(copy.clock->now_unix_ms().value(), 1'000);
  EXPECT_EQ(copy.lifecycle->record_lifecycle_phase(LifecyclePhase::Foreground).sequence, 1U);
  EXPECT_EQ(runtime.lifecycle->record_lifecycle_phase(LifecyclePhase::Foreground).sequence, 2U);
  EXPECT_EQ(runtime.capabilities, nullptr);
  EXPECT_EQ(runtime.files, nullptr);
  // The fake platform answers a fixed resource snapshot, shared by copies.
  EXPECT_NE(runtime.resources, nullptr);
  EXPECT_EQ(copy.resources, runtime.resources);
  EXPECT_EQ(runtime.share, nullptr);

  const CredentialKey key{"profile/abc/api-key", "ai_provider"};
  EXPECT_TRUE(runtime.credentials->write_secret(key, "sk-1").has_value());
  EXPECT_EQ(copy.credentials->read_secret(key).value(), "sk-1");
  EXPECT_TRUE(copy.credentials->delete_secret(key).has_value());
  EXPECT_EQ(runtime.credentials->read_secret(key).value(), std::nullopt);
  EXPECT_TRUE(runtime.credentials->delete_secret(key).has_value());
}

TEST(PlatformRuntime, TheDesktopCredentialStoreIsUnavailableNeverPlaintext) {
  const PlatformRuntime runtime = default_desktop_platform_runtime("io.vantor.kelbrand.tamrel");
  const CredentialKey key{"profile/abc/api-key", "ai_provider"};
  EXPECT_FALSE(runtime.credentials->probe_availability());
  EXPECT_EQ(runtime.credentials->write_secret(key, "sk-1").error(), CredentialFailure::Unavailable);
  EXPECT_EQ(runtime.credentials->read_secret(key).error(), CredentialFailure::Unavailable);
  EXPECT_EQ(runtime.credentials->delete_secret(key).error(), CredentialFailure::Unavailable);
  EXPECT_EQ(credential_service_name("io.vantor.kelbrand.tamrel", key), "io.vantor.kelbrand.tamrel.ai_provider");
}

TEST(PlatformRuntime, TheSlotAnswersBeforeInstallationThenFromTheInstalledRuntime) {
  PlatformRuntimeSlot slot;
  const auto before = slot.now_unix_ms();
  ASSERT_TRUE(before.has_value());
  EXPECT_GT(*before, 1'600'000'000'000);

  ASSERT_TRUE(slot.install(fake_platform_runtime("io.vantor.kelbrand.tamrel.dev", 42)).has_value());
  EXPECT_EQ(slot.now_unix_ms().value(), 42);
  ASSERT_TRUE(slot.install(fake_platform_runtime("io.vantor.kelbrand.tamrel.dev", 43)).has_value());
  EXPECT_EQ(slot.now_unix_ms().value(), 43);
}

TEST(PlatformRuntime, ADamagedSlotRefusesInstallationButKeepsTheClockWorking) {
  PlatformRuntimeSlot slot;
  ASSERT_TRUE(slot.install(fake_platform_runtime("io.vantor.kelbrand.tamrel.dev", 42)).has_value());
  slot.damage_for_testing();
  EXPECT_EQ(slot.install(fake_platform_runtime("io.vantor.kelbrand.tamrel.dev", 7)).error(),
            "The platform runtime lock is unavailable.");
  // Answered by a fresh desktop runtime, so the system clock, not the fake.
  const auto now = slot.now_unix_ms();
  ASSERT_TRUE(now.has_value());
  EXPECT_GT(*now, 1'600'000'000'000);
  EXPECT_TRUE(slot.local_date_at(0).has_value());
}

TEST(PlatformRuntime, TheProcessClockFollowsAScopedClock) {
  FakeWallClock fake(99);
  {
    ScopedWallClock installed(fake);
    EXPECT_EQ(platform_now_unix_ms().value(), 99);
  }
  EXPECT_GT(platform_now_unix_ms().value(), 1'600'000'000'000);
}

TEST(PlatformRuntime, RealTimeReadingsBeforeTheEpochOrBeyondTheRangeAreRefused) {
  EXPECT_EQ(unix_ms_from_realtime(1'700'000'000, 123'999'999).value(), 1'700'000'000'123);
  EXPECT_EQ(unix_ms_from_realtime(0, 0).value(), 0);
  const auto before = unix_ms_from_realtime(-2, 500'000'000);
  ASSERT_FALSE(before.has_value());
  EXPECT_EQ(before.error(),
            "The system clock is before the Unix epoch: the clock reads 1.500000000 seconds before "
            "1970-01-01T00:00:00Z.");
  EXPECT_EQ(unix_ms_from_realtime(std::numeric_limits<std::int64_t>::max() / 1000 + 1, 0).error(),
            "The current timestamp is outside the supported integer range.");
}

TEST(PlatformRuntime, TheCalendarFloorsInstantsAndRefusesDatesOutsideItsRange) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  SystemLocalCalendar calendar;
  EXPECT_EQ(calendar.local_date_at(-1).value(), (LocalDate{1969, 12, 31}));
  EXPECT_EQ(calendar.local_date_at(1'700'000'000'000).value(), (LocalDate{2023, 11, 14}));
  EXPECT_EQ(calendar.local_date_at(std::numeric_limits<std::int64_t>::max()).error(),
            "The requested study calendar date is outside the supported range.");
  EXPECT_EQ(calendar.local_date_at(std::numeric_limits<std::int64_t>::min()).error(),
            "The requested study calendar date is outside the supported range.");
  EXPECT_TRUE(platform_local_date_at(0).has_value());
}

}  // namespace
}  // namespace tamrel::platform
