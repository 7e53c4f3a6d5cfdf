// LifecycleState: the lifecycle recorder of one platform runtime, shared by the runtime's copies.
// Each recorded change of phase takes the next number of an atomic counter (before the clock is
// read, so that racing changes keep distinct, increasing numbers whatever their times), is
// stamped with the runtime's clock (0 when the clock fails), and is stored as the current
// snapshot behind a reader-writer lock. A lock left damaged by a holder that failed keeps the
// stored snapshot as it was; the record is answered in every case. Before any change the stored
// snapshot has sequence 0 and phase "starting". Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/poisonable_shared_mutex.h"
#include "platform/lifecycle.h"
#include "platform/wall_clock.h"

namespace tamrel {

class LifecycleState final : public LifecycleRecorder {
 public:
  explicit LifecycleState(std::shared_ptr<platform::WallClock> clock) : clock_(std::move(clock)) {}

  LifecycleSnapshot record_lifecycle_phase(LifecyclePhase phase) override;

  // The stored snapshot; none when its lock is damaged.
  [[nodiscard]] std::optional<LifecycleSnapshot> current_snapshot() const;

  // Damages the snapshot's lock the way a holder failing while it writes would. Tests only.
  void damage_for_testing();

 private:
  std::shared_ptr<platform::WallClock> clock_;
  std::atomic<std::uint64_t> transitions_{0};
  PoisonableSharedMutex<LifecycleSnapshot> current_;
};

}  // namespace tamrel
