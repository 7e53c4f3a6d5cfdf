// The logical-task recovery policy: before a failed logical task spends another provider
// request, its owner asks here. A root task (normally the logical task itself; tasks can be made
// to share one with share_recovery_allowance) gets at most 2 recoveries per operation and at most
// 1 per reason; reservations are never given back. A contract repair is first checked against
// earlier repairs in the ledger and denied as ineffective ("stop_same_strategy") without spending
// the budget when two sibling roots gained nothing from theirs.
//
// Every decision is logged once at debug level (identifiers and codes only) under
// "ai.generation.recovery" and written into the trigger request's payload; an allowed decision
// travels into the next request's lineage. Never fails; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ai/generation/generation_scope.h"
#include "base/command_error.h"

namespace tamrel::ai {

enum class RecoveryReason : std::uint8_t {
  TransientTransport = 0,
  ProviderCompatibility = 1,
  ContractRepair = 2,
  OutputCompaction = 3,
};

inline constexpr std::uint64_t kMaximumRecoveries = 2;
inline constexpr std::uint64_t kMaximumRecoveriesPerReason = 1;

std::string_view recovery_reason_name(RecoveryReason reason);

// True when the recovery is allowed (and reserved).
bool apply_generation_recovery_policy(const GenerationScope& scope, std::string_view stage,
                                      std::optional<std::string_view> key, RecoveryReason reason,
                                      std::string_view trigger_code);

// Without a scope (work outside any operation) the recovery is only counted for the running
// document task and allowed.
bool apply_recovery_policy_in_scope(const std::optional<GenerationScope>& scope, std::string_view stage,
                                    std::optional<std::string_view> key, RecoveryReason reason,
                                    std::string_view trigger_code);

// The transient-transport retry of a streamed request, reserved through the running generation
// task context; allowed (only counted) outside one.
bool reserve_transient_recovery(std::string_view trigger_code);

// Makes the logical tasks of `child_keys` (1 to 16,384 keys of `stage`) share the allowance of
// the root task `root_key`. "generation_recovery_scope_invalid" when a task already used the
// policy, opened a request or belongs to another root, or when the keys or stage are malformed.
Result<void> share_recovery_allowance(const GenerationScope& scope, std::string_view stage, std::string_view root_key,
                                      std::span<const std::string> child_keys);

}  // namespace tamrel::ai
