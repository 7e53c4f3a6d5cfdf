// Recovery benefit assessment: before a contract repair is reserved, the ledger is read for
// earlier repairs in the same operation under other root tasks of the same stage, provider and
// model, triggered by the same code on a request that failed the same way, and each is judged
// from what the native work recorded before and after it. The scan stops at the first repair
// that made progress or at the second root that gained nothing.
//
// The rows (one trigger row and at most 256 repair pairs) are fetched under the connection lock;
// the payloads (each at most 128,000 bytes) are parsed after the lock is released, so the scan
// never stalls other database work while it parses. Reads only. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"
#include "database/database.h"

namespace tamrel::ai {

inline constexpr std::size_t kRecoveryInspectionLimit = 256;
inline constexpr std::size_t kRecoveryPayloadReadLimit = 128'000;
inline constexpr std::uint64_t kRequiredNoGainRoots = 2;

struct LineageAssessment {
  std::uint64_t no_gain_sibling_roots = 0;
  bool recent_progress_observed = false;
  friend bool operator==(const LineageAssessment&, const LineageAssessment&) = default;
};

struct CheckpointCounts {
  std::uint32_t accepted_units = 0;
  std::uint32_t rejected_proposals = 0;
  std::uint32_t unaccounted_sources = 0;
  std::uint32_t unresolved_regions = 0;
  std::uint32_t deferred = 0;
};

enum class ProgressVerdict : std::uint8_t { Progress, NoGain, Undetermined };

// None when nothing can be assessed; a database failure is the error.
Result<std::optional<LineageAssessment>> assess_recovery_lineage(const database::Database& database,
                                                                 std::string_view operation_id,
                                                                 std::string_view trigger_request_id,
                                                                 std::string_view stage, std::string_view trigger_code);

std::optional<std::string> read_request_contract_fingerprint(const json::Value& payload);
std::optional<std::string> read_recovery_root_task_key(const json::Value& payload);
std::optional<CheckpointCounts> read_checkpoint_counts(const json::Value& snapshot);
std::optional<json::Value> read_benefit_evidence(const json::Value& payload);
ProgressVerdict compare_recovery_progress(const json::Value& earlier, const json::Value& later);

// Test hook: called with the longest time the scan held the connection lock, in microseconds.
std::uint64_t last_recovery_scan_lock_hold_micros();

}  // namespace tamrel::ai
