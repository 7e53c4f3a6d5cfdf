// PlatformRuntime: the operating-system services the back end uses, bundled so that domain code
// reaches them through one value and tests replace them: capability report, file dialogs,
// credential store, lifecycle recorder, wall clock, local calendar, resource probe and share
// sheet. Each member is a shared reference to a service object; copies of a runtime share the
// same objects (and so one lifecycle state). The capability report, file dialogs, resource
// probe and share sheet are empty until the desktop services fill them.
//
// The runtime exists twice: as managed state, published once by start-up, and in the process-wide
// slot, from which code without the shell's managed state reads the clock and the calendar
// (platform_now_unix_ms, declared in platform/wall_clock.h, and platform_local_date_at). The slot
// holds the desktop runtime for the production identifier from its first use until start-up
// installs its own. It is a reader-writer lock: readers share it and never wait for each other;
// installation takes it exclusively. A lock left damaged by a failed writer refuses further
// installations, and every reader is then answered by a fresh default runtime built for that one
// call. Any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "base/poisonable_shared_mutex.h"
#include "platform/credential_store.h"
#include "platform/lifecycle_state.h"
#include "platform/wall_clock.h"

namespace tamrel::platform {

// Declared by the desktop services that fill these slots.
class CapabilityReporter;
class PlatformFileAdapter;
class SystemResourceProbe;
struct SystemResources;
class SystemShareSheet;

struct LocalDate {
  std::int32_t year = 1970;
  std::uint8_t month = 1;  // 1 to 12
  std::uint8_t day = 1;    // 1 to 31
  friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

inline constexpr std::string_view kCalendarOutOfRange =
    "The requested study calendar date is outside the supported range.";

class LocalCalendar {
 public:
  virtual ~LocalCalendar() = default;
  // The local calendar date of a Unix-millisecond instant in the process's time zone.
  virtual std::expected<LocalDate, std::string> local_date_at(std::int64_t unix_ms) = 0;
};

// localtime_r over the instant; instants whose day lies outside a signed 32-bit day count from
// 0001-01-01, or whose local year lies outside -262143 to 262142, are refused.
class SystemLocalCalendar final : public LocalCalendar {
 public:
  std::expected<LocalDate, std::string> local_date_at(std::int64_t unix_ms) override;
};

struct PlatformRuntime {
  static constexpr std::string_view kManagedStateKind = "PlatformRuntime";

  std::shared_ptr<CapabilityReporter> capabilities;
  std::shared_ptr<PlatformFileAdapter> files;
  std::shared_ptr<SecureCredentialStore> credentials;
  std::shared_ptr<LifecycleState> lifecycle;
  std::shared_ptr<WallClock> clock;
  std::shared_ptr<LocalCalendar> calendar;
  std::shared_ptr<SystemResourceProbe> resources;
  std::shared_ptr<SystemShareSheet> share;
};

// Assembles a runtime; its lifecycle state is created from `clock`.
PlatformRuntime new_platform_runtime(std::shared_ptr<SecureCredentialStore> credentials,
                                     std::shared_ptr<WallClock> clock, std::shared_ptr<LocalCalendar> calendar);

// The desktop runtime: system clock and calendar, and a credential store keyed by `identifier`
// that answers "unavailable" until the operating system's store is wired in.
PlatformRuntime default_desktop_platform_runtime(std::string_view identifier);

// The runtime of --fake-platform and tests: a clock fixed at `now_unix_ms` and an in-memory
// credential store; the calendar is the system's.
PlatformRuntime fake_platform_runtime(std::string_view identifier, std::int64_t now_unix_ms);

inline constexpr std::string_view kPlatformRuntimeLockUnavailable = "The platform runtime lock is unavailable.";

class PlatformRuntimeSlot {
 public:
  // Holds the desktop runtime for the production identifier.
  PlatformRuntimeSlot();
  PlatformRuntimeSlot(const PlatformRuntimeSlot&) = delete;
  PlatformRuntimeSlot& operator=(const PlatformRuntimeSlot&) = delete;

  // Replaces the held runtime; kPlatformRuntimeLockUnavailable (and `runtime` released) when the
  // lock is damaged.
  std::expected<void, std::string> install(PlatformRuntime runtime);

  std::expected<std::int64_t, std::string> now_unix_ms() const;
  std::expected<LocalDate, std::string> local_date_at(std::int64_t unix_ms) const;

  // The held runtime's resource snapshot; the desktop probe's when it holds no probe or the lock
  // is damaged (platform_system_resources in platform/system_resources.h reads it).
  SystemResources system_resources() const;

  // Replaces only the held runtime's clock and answers the previous one (null when the lock is
  // damaged, which changes nothing). For tests that move time (ScopedWallClock).
  std::shared_ptr<WallClock> exchange_clock(std::shared_ptr<WallClock> clock);

  // Damages the lock the way a writer failing while it holds it would. Tests only.
  void damage_for_testing();

 private:
  PoisonableSharedMutex<PlatformRuntime> runtime_;
};

// The process's slot, created on first use and never destroyed.
PlatformRuntimeSlot& process_platform_runtime_slot();

// The process slot's operations.
std::expected<void, std::string> install_platform_runtime(PlatformRuntime runtime);
std::expected<LocalDate, std::string> platform_local_date_at(std::int64_t unix_ms);

}  // namespace tamrel::platform
