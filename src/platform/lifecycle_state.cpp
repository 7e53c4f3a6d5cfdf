#include "platform/lifecycle_state.h"

#include <stdexcept>

namespace tamrel {

LifecycleSnapshot LifecycleState::record_lifecycle_phase(LifecyclePhase phase) {
  const std::uint64_t sequence = transitions_.fetch_add(1, std::memory_order_acq_rel) + 1;
  const auto now = clock_ ? clock_->now_unix_ms() : std::expected<std::int64_t, std::string>(0);
  const LifecycleSnapshot snapshot{LifecycleSnapshot::kSchemaVersion, sequence, phase, now.value_or(0)};
  if (auto stored = current_.write()) **stored = snapshot;
  return snapshot;
}

std::optional<LifecycleSnapshot> LifecycleState::current_snapshot() const {
  auto stored = current_.read();
  if (!stored) return std::nullopt;
  return **stored;
}

void LifecycleState::damage_for_testing() {
  try {
    auto stored = current_.write();
    if (stored) throw std::runtime_error("a failure while the lifecycle snapshot is being written");
  } catch (const std::runtime_error&) {
    // The damaged lock is what the test wants.
  }
}

}  // namespace tamrel
