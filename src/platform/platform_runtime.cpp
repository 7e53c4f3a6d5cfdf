#include "platform/platform_runtime.h"

#include <ctime>
#include <limits>
#include <stdexcept>

#include "platform/application_profile.h"
#include "platform/system_resources.h"

namespace tamrel::platform {
namespace {

constexpr std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kDaysFromCommonEra = 719'163;
constexpr std::int64_t kFirstSupportedYear = -262'143;
constexpr std::int64_t kLastSupportedYear = 262'142;

PlatformRuntime production_runtime() { return default_desktop_platform_runtime(kReleaseApplicationIdentifier); }

}  // namespace

std::expected<LocalDate, std::string> SystemLocalCalendar::local_date_at(std::int64_t unix_ms) {
  const std::int64_t seconds = floor_div(unix_ms, 1000);
  const std::int64_t days = floor_div(seconds, 86'400);
  const std::int64_t common_era_days = days + kDaysFromCommonEra;
  if (common_era_days < std::numeric_limits<std::int32_t>::min() ||
      common_era_days > std::numeric_limits<std::int32_t>::max()) {
    return std::unexpected(std::string(kCalendarOutOfRange));
  }
  const std::time_t instant = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&instant, &local) == nullptr) return std::unexpected(std::string(kCalendarOutOfRange));
  const std::int64_t year = static_cast<std::int64_t>(local.tm_year) + 1900;
  if (year < kFirstSupportedYear || year > kLastSupportedYear) return std::unexpected(std::string(kCalendarOutOfRange));
  return LocalDate{static_cast<std::int32_t>(year), static_cast<std::uint8_t>(local.tm_mon + 1),
                   static_cast<std::uint8_t>(local.tm_mday)};
}

PlatformRuntime new_platform_runtime(std::shared_ptr<SecureCredentialStore> credentials,
                                     std::shared_ptr<WallClock> clock, std::shared_ptr<LocalCalendar> calendar) {
  PlatformRuntime runtime;
  runtime.credentials = std::move(credentials);
  runtime.lifecycle = std::make_shared<LifecycleState>(clock);
  runtime.clock = std::move(clock);
  runtime.calendar = std::move(calendar);
  return runtime;
}

PlatformRuntime default_desktop_platform_runtime(std::string_view identifier) {
  PlatformRuntime runtime =
      new_platform_runtime(std::make_shared<UnavailableCredentialStore>(std::string(identifier)),
                           std::make_shared<SystemWallClock>(), std::make_shared<SystemLocalCalendar>());
  runtime.resources = std::make_shared<DesktopSystemResourceProbe>();
  return runtime;
}

PlatformRuntime fake_platform_runtime(std::string_view identifier, std::int64_t now_unix_ms) {
  PlatformRuntime runtime =
      new_platform_runtime(std::make_shared<InMemoryCredentialStore>(std::string(identifier)),
                           std::make_shared<FakeWallClock>(now_unix_ms), std::make_shared<SystemLocalCalendar>());
  runtime.resources = std::make_shared<FixedSystemResourceProbe>(kFakeSystemResources);
  return runtime;
}

PlatformRuntimeSlot::PlatformRuntimeSlot() : runtime_(production_runtime()) {}

std::expected<void, std::string> PlatformRuntimeSlot::install(PlatformRuntime runtime) {
  auto held = runtime_.write();
  if (!held) return std::unexpected(std::string(kPlatformRuntimeLockUnavailable));
  **held = std::move(runtime);
  return {};
}

std::expected<std::int64_t, std::string> PlatformRuntimeSlot::now_unix_ms() const {
  if (auto held = runtime_.read()) return (*held)->clock->now_unix_ms();
  return production_runtime().clock->now_unix_ms();
}

std::expected<LocalDate, std::string> PlatformRuntimeSlot::local_date_at(std::int64_t unix_ms) const {
  if (auto held = runtime_.read()) return (*held)->calendar->local_date_at(unix_ms);
  return production_runtime().calendar->local_date_at(unix_ms);
}

SystemResources PlatformRuntimeSlot::system_resources() const {
  std::shared_ptr<SystemResourceProbe> probe;
  if (auto held = runtime_.read()) probe = (*held)->resources;
  if (probe) return probe->system_resources();
  return DesktopSystemResourceProbe().system_resources();
}

std::shared_ptr<WallClock> PlatformRuntimeSlot::exchange_clock(std::shared_ptr<WallClock> clock) {
  auto held = runtime_.write();
  if (!held) return nullptr;
  std::swap((*held)->clock, clock);
  return clock;
}

void PlatformRuntimeSlot::damage_for_testing() {
  try {
    auto held = runtime_.write();
    if (held) throw std::runtime_error("a failure while the platform runtime is being replaced");
  } catch (const std::runtime_error&) {
    // The damaged lock is what the test wants.
  }
}

PlatformRuntimeSlot& process_platform_runtime_slot() {
  // Never destroyed: detached threads may read the clock while the process exits.
  static PlatformRuntimeSlot* const slot = new PlatformRuntimeSlot();
  return *slot;
}

std::expected<void, std::string> install_platform_runtime(PlatformRuntime runtime) {
  return process_platform_runtime_slot().install(std::move(runtime));
}

SystemResources platform_system_resources() { return process_platform_runtime_slot().system_resources(); }

std::expected<LocalDate, std::string> platform_local_date_at(std::int64_t unix_ms) {
  return process_platform_runtime_slot().local_date_at(unix_ms);
}

}  // namespace tamrel::platform
