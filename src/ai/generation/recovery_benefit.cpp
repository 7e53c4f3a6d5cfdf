#include "ai/generation/recovery_benefit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <utility>
#include <vector>

#include "ai/usage/token_usage.h"
#include "base/json/text_reader.h"
#include "database/sqlite_error_mapping.h"

namespace tamrel::ai {
namespace {

constexpr std::uint64_t kMaxCount32 = 4'294'967'295ull;
constexpr std::uint64_t kMaxDeclaredCandidates = 128;

std::atomic<std::uint64_t> g_last_lock_hold_micros{0};

const json::Value kNull;

const json::Value& member_or_null(const json::Value& value, std::string_view name) {
  const json::Value* found = value.find(name);
  return found != nullptr ? *found : kNull;
}

bool is_integer_one(const json::Value& value) { return unsigned_json_count(&value) == 1u; }

std::optional<std::uint32_t> count32(const json::Value& value) {
  const auto count = unsigned_json_count(&value);
  if (!count || *count > kMaxCount32) return std::nullopt;
  return static_cast<std::uint32_t>(*count);
}

bool is_hex_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Sum of an object's count values, none when any value is not a count or the sum overflows.
std::optional<std::uint64_t> count_sum(const json::Value& object) {
  const json::Object* members = object.if_object();
  if (members == nullptr) return std::nullopt;
  std::uint64_t sum = 0;
  for (const auto& [name, value] : *members) {
    const auto count = count32(value);
    if (!count) return std::nullopt;
    sum += *count;  // at most 2^32 per member: a 64-bit sum cannot overflow within any real object
  }
  return sum;
}

// JSON equality with objects compared as unordered maps.
bool json_equal(const json::Value& a, const json::Value& b) {
  if (a.is_object() && b.is_object()) {
    const json::Object& left = a.as_object();
    const json::Object& right = b.as_object();
    if (left.size() != right.size()) return false;
    for (const auto& [name, value] : left) {
      const json::Value* other = right.find(name);
      if (other == nullptr || !json_equal(value, *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    const json::Array& left = a.as_array();
    const json::Array& right = b.as_array();
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (!json_equal(left[i], right[i])) return false;
    }
    return true;
  }
  if (a.is_number() && b.is_number() && a.is_integer() == b.is_integer()) {
    if (a.is_integer()) {
      const auto ua = unsigned_json_count(&a);
      const auto ub = unsigned_json_count(&b);
      if (ua || ub) return ua == ub;
      return a.as_i64() == b.as_i64();
    }
    return a.as_f64() == b.as_f64();
  }
  return a == b;
}

std::optional<json::Value> parse_bounded(const std::string& text) {
  if (text.size() > kRecoveryPayloadReadLimit) return std::nullopt;
  auto parsed = json::parse(text);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

ProgressVerdict compare_evidence(const json::Value& earlier, const json::Value& later) {
  const auto before = read_benefit_evidence(earlier);
  const auto after = read_benefit_evidence(later);
  if (!before || !after) return ProgressVerdict::Undetermined;
  return json_equal(*before, *after) ? ProgressVerdict::NoGain : ProgressVerdict::Undetermined;
}

struct TriggerRow {
  std::string payload;
  std::string provider;
  std::string model;
};

struct PairRow {
  std::string previous_id;
  std::string previous_payload;
  std::string recovery_payload;
};

struct FetchedRows {
  std::optional<TriggerRow> trigger;
  std::vector<PairRow> pairs;
};

CommandError read_failure(const sqlite::SqliteError& error,
                          std::source_location location = std::source_location::current()) {
  return database::database_error(error, location);
}

// Everything the assessment needs, read under the connection lock; nothing is parsed here.
Result<FetchedRows> fetch_lineage_rows(sqlite::Connection& connection, std::string_view operation_id,
                                       std::string_view trigger_request_id, std::string_view stage) {
  FetchedRows rows;
  auto trigger = connection.prepare(
      "SELECT payload_bytes_json, provider, model FROM generation_requests WHERE id=?1 AND operation_id=?2 AND "
      "stage=?3 AND status='response'");
  if (!trigger) return std::unexpected(read_failure(trigger.error()));
  if (auto bound = trigger->bind_all(trigger_request_id, operation_id, stage); !bound) {
    return std::unexpected(read_failure(bound.error()));
  }
  auto found = trigger->step();
  if (!found) return std::unexpected(read_failure(found.error()));
  if (!*found) return rows;
  auto payload = trigger->read_text(0);
  auto provider = trigger->read_text(1);
  auto model = trigger->read_text(2);
  if (!payload) return std::unexpected(read_failure(payload.error()));
  if (!provider) return std::unexpected(read_failure(provider.error()));
  if (!model) return std::unexpected(read_failure(model.error()));
  rows.trigger = TriggerRow{std::move(*payload), std::move(*provider), std::move(*model)};

  auto scan = connection.prepare(
      "SELECT p.id, p.payload_bytes_json, r.payload_bytes_json FROM generation_requests r "
      "JOIN generation_requests p ON p.id = json_extract(CASE WHEN json_valid(r.payload_bytes_json) "
      "THEN r.payload_bytes_json ELSE '{}' END, '$.nativeLineage.previousRequestId') "
      "WHERE r.operation_id=?1 AND p.operation_id=r.operation_id AND r.stage=?2 AND p.stage=r.stage "
      "AND p.request_key=r.request_key AND r.provider=?3 AND p.provider=r.provider AND r.model=?4 "
      "AND p.model=r.model AND r.status='response' AND p.status='response' AND r.finished_at IS NOT NULL "
      "AND p.id<>?5 ORDER BY r.finished_at DESC, r.rowid DESC LIMIT ?6");
  if (!scan) return std::unexpected(read_failure(scan.error()));
  if (auto bound = scan->bind_all(operation_id, stage, rows.trigger->provider, rows.trigger->model, trigger_request_id,
                                  static_cast<std::int64_t>(kRecoveryInspectionLimit));
      !bound) {
    return std::unexpected(read_failure(bound.error()));
  }
  while (true) {
    auto stepped = scan->step();
    if (!stepped) return std::unexpected(read_failure(stepped.error()));
    if (!*stepped) break;
    auto id = scan->read_text(0);
    auto previous = scan->read_text(1);
    auto recovery = scan->read_text(2);
    if (!id) return std::unexpected(read_failure(id.error()));
    if (!previous) return std::unexpected(read_failure(previous.error()));
    if (!recovery) return std::unexpected(read_failure(recovery.error()));
    rows.pairs.push_back(PairRow{std::move(*id), std::move(*previous), std::move(*recovery)});
  }
  return rows;
}

bool is_counted_repair(const json::Value& recovery_payload, std::string_view trigger_code, std::string_view previous_id) {
  const json::Value& lineage = member_or_null(recovery_payload, "nativeLineage");
  const json::Value* incomplete = lineage.find("linkageIncomplete");
  if (!is_integer_one(member_or_null(lineage, "schemaVersion")) || incomplete == nullptr || !incomplete->is_bool() ||
      incomplete->as_bool()) {
    return false;
  }
  const json::Value& recovery = member_or_null(lineage, "recovery");
  const json::Value& reason = member_or_null(recovery, "reason");
  const json::Value& code = member_or_null(recovery, "triggerCode");
  const json::Value& allowed = member_or_null(recovery, "allowed");
  const json::Value& trigger = member_or_null(recovery, "triggerRequestId");
  return is_integer_one(member_or_null(recovery, "schemaVersion")) && reason.is_string() &&
         reason.as_string() == "contract_repair" && code.is_string() && code.as_string() == trigger_code &&
         allowed.is_bool() && allowed.as_bool() && trigger.is_string() && trigger.as_string() == previous_id;
}

bool has_finished_native_task(const json::Value& payload) {
  const json::Value& task = member_or_null(payload, "nativeTask");
  const json::Value& state = member_or_null(task, "state");
  return is_integer_one(member_or_null(task, "schemaVersion")) && state.is_string() &&
         (state.as_string() == "failed" || state.as_string() == "returned");
}

}  // namespace

std::optional<std::string> read_request_contract_fingerprint(const json::Value& payload) {
  const json::Value& fingerprint = member_or_null(payload, "requestContractFingerprint");
  if (!is_integer_one(member_or_null(payload, "schemaVersion")) || !fingerprint.is_string()) return std::nullopt;
  const std::string& text = fingerprint.as_string();
  if (text.size() != 64 || !is_hex_digits(text)) return std::nullopt;
  return text;
}

std::optional<std::string> read_recovery_root_task_key(const json::Value& payload) {
  const json::Value& scope = member_or_null(payload, "recoveryScope");
  const json::Value& root = member_or_null(scope, "rootTaskKey");
  if (!is_integer_one(member_or_null(scope, "version")) || !root.is_string()) return std::nullopt;
  const std::string& text = root.as_string();
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 80) return std::nullopt;
  const std::string_view stage = std::string_view(text).substr(0, colon);
  const std::string_view key = std::string_view(text).substr(colon + 1);
  if (!std::ranges::all_of(stage, [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; })) return std::nullopt;
  if (key.size() != 64 || !is_hex_digits(key)) return std::nullopt;
  return text;
}

std::optional<CheckpointCounts> read_checkpoint_counts(const json::Value& snapshot) {
  const json::Value& complete = member_or_null(snapshot, "protocolComplete");
  if (!complete.is_bool()) return std::nullopt;
  const auto accepted = count32(member_or_null(snapshot, "acceptedUnits"));
  const auto rejected = count32(member_or_null(snapshot, "rejectedProposals"));
  const auto unaccounted = count32(member_or_null(snapshot, "unaccountedSources"));
  const auto unresolved = count32(member_or_null(snapshot, "unresolvedRegions"));
  if (!accepted || !rejected || !unaccounted || !unresolved) return std::nullopt;
  const json::Value& deferred_annotations = member_or_null(snapshot, "deferredAnnotations");
  const auto deferred = count32(member_or_null(deferred_annotations, "count"));
  if (!deferred || *deferred > *accepted) return std::nullopt;
  if (complete.as_bool() && (*rejected != 0 || *unaccounted != 0 || *unresolved != 0 || *deferred != 0)) {
    return std::nullopt;
  }
  const auto rules_sum = count_sum(member_or_null(snapshot, "rejectionRules"));
  if (!rules_sum || *rules_sum != *rejected) return std::nullopt;
  const auto deferred_sum = count_sum(member_or_null(deferred_annotations, "rules"));
  if (!deferred_sum || *deferred_sum != *deferred) return std::nullopt;
  return CheckpointCounts{*accepted, *rejected, *unaccounted, *unresolved, *deferred};
}

std::optional<json::Value> read_benefit_evidence(const json::Value& payload) {
  const json::Value& checkpoint = member_or_null(payload, "nativeCheckpoint");
  if (is_integer_one(member_or_null(checkpoint, "schemaVersion"))) {
    const json::Value& after = member_or_null(checkpoint, "after");
    const auto counts = read_checkpoint_counts(after);
    if (!counts) return std::nullopt;
    json::Object evidence;
    evidence.append_unchecked("kind", "knowledge");
    evidence.append_unchecked("rules", member_or_null(after, "rejectionRules"));
    evidence.append_unchecked("unaccounted", counts->unaccounted_sources > 0);
    evidence.append_unchecked("deferredRules", member_or_null(member_or_null(after, "deferredAnnotations"), "rules"));
    return json::Value(std::move(evidence));
  }
  const json::Value& admission = member_or_null(payload, "nativeAdmission");
  const auto text_is = [&](std::string_view name, std::string_view expected) {
    const json::Value& value = member_or_null(admission, name);
    return value.is_string() && value.as_string() == expected;
  };
  const auto declared = unsigned_json_count(admission.find("declaredCandidates"));
  const json::Value& rejections = member_or_null(admission, "rejections");
  if (!is_integer_one(member_or_null(admission, "schemaVersion")) || !text_is("state", "failed") ||
      !text_is("failureBoundary", "all_candidates_rejected") || !text_is("persistence", "not_observed") ||
      unsigned_json_count(admission.find("admittedCandidates")) != 0u ||
      unsigned_json_count(admission.find("unexaminedCandidates")) != 0u ||
      !member_or_null(admission, "selectedCandidates").is_null() || !declared || *declared < 1 ||
      *declared > kMaxDeclaredCandidates || unsigned_json_count(admission.find("examinedCandidates")) != declared ||
      unsigned_json_count(admission.find("rejectedCandidates")) != declared || !rejections.is_array() ||
      rejections.as_array().size() != *declared) {
    return std::nullopt;
  }
  std::set<std::pair<std::string, std::string>> failures;
  for (const json::Value& rejection : rejections.as_array()) {
    const json::Value& retryable = member_or_null(rejection, "retryable");
    const json::Value& rule = member_or_null(rejection, "rule");
    const json::Value& code = member_or_null(rejection, "errorCode");
    if (!retryable.is_bool() || !retryable.as_bool() || !rule.is_string() || !code.is_string()) return std::nullopt;
    failures.emplace(rule.as_string(), code.as_string());
  }
  json::Array pairs;
  for (const auto& [rule, code] : failures) pairs.push_back(json::Value(json::Array{json::Value(rule), json::Value(code)}));
  json::Object evidence;
  evidence.append_unchecked("kind", "cards");
  evidence.append_unchecked("failures", json::Value(std::move(pairs)));
  return json::Value(std::move(evidence));
}

ProgressVerdict compare_recovery_progress(const json::Value& earlier, const json::Value& later) {
  const json::Value& checkpoint = member_or_null(later, "nativeCheckpoint");
  if (is_integer_one(member_or_null(checkpoint, "schemaVersion"))) {
    const json::Value& before = member_or_null(checkpoint, "before");
    const json::Value& after = member_or_null(checkpoint, "after");
    if (!json_equal(before, member_or_null(member_or_null(earlier, "nativeCheckpoint"), "after"))) {
      return ProgressVerdict::Undetermined;
    }
    const auto from = read_checkpoint_counts(before);
    const auto to = read_checkpoint_counts(after);
    if (!from || !to) return ProgressVerdict::Undetermined;
    if (to->accepted_units > from->accepted_units || to->rejected_proposals < from->rejected_proposals ||
        to->unaccounted_sources < from->unaccounted_sources || to->unresolved_regions < from->unresolved_regions ||
        to->deferred < from->deferred) {
      return ProgressVerdict::Progress;
    }
    if (!member_or_null(before, "protocolComplete").as_bool() && member_or_null(after, "protocolComplete").as_bool()) {
      return ProgressVerdict::Progress;
    }
    return compare_evidence(earlier, later);
  }
  const json::Value& authoring = member_or_null(later, "nativeAuthoring");
  const json::Value& state = member_or_null(authoring, "state");
  const auto items = unsigned_json_count(authoring.find("returnedItems"));
  if (is_integer_one(member_or_null(authoring, "schemaVersion")) && state.is_string() && state.as_string() == "returned" &&
      items && *items >= 1 && *items <= kMaxCount32) {
    return ProgressVerdict::Progress;
  }
  return compare_evidence(earlier, later);
}

Result<std::optional<LineageAssessment>> assess_recovery_lineage(const database::Database& database,
                                                                 std::string_view operation_id,
                                                                 std::string_view trigger_request_id,
                                                                 std::string_view stage, std::string_view trigger_code) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point held_from;
  auto fetched = database::with_connection(database, [&](sqlite::Connection& connection) {
    held_from = Clock::now();
    auto rows = fetch_lineage_rows(connection, operation_id, trigger_request_id, stage);
    g_last_lock_hold_micros.store(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - held_from).count()));
    return rows;
  });
  if (!fetched) return std::unexpected(std::move(fetched.error()));
  if (!fetched->trigger) return std::optional<LineageAssessment>();

  const auto trigger = parse_bounded(fetched->trigger->payload);
  if (!trigger) return std::optional<LineageAssessment>();
  const auto fingerprint = read_request_contract_fingerprint(*trigger);
  const auto root = read_recovery_root_task_key(*trigger);
  const auto evidence = read_benefit_evidence(*trigger);
  if (!fingerprint || !root || !evidence) return std::optional<LineageAssessment>();

  std::set<std::string> no_gain_roots;
  for (const PairRow& pair : fetched->pairs) {
    const auto previous = parse_bounded(pair.previous_payload);
    const auto recovery = parse_bounded(pair.recovery_payload);
    if (!previous || !recovery) continue;
    const auto sibling = read_recovery_root_task_key(*previous);
    if (!sibling || *sibling == *root || no_gain_roots.contains(*sibling)) continue;
    if (read_recovery_root_task_key(*recovery) != sibling) continue;
    if (read_request_contract_fingerprint(*previous) != fingerprint) continue;
    const auto previous_evidence = read_benefit_evidence(*previous);
    if (!previous_evidence || !json_equal(*previous_evidence, *evidence)) continue;
    if (!is_counted_repair(*recovery, trigger_code, pair.previous_id)) continue;
    if (!has_finished_native_task(*recovery)) continue;
    switch (compare_recovery_progress(*previous, *recovery)) {
      case ProgressVerdict::Undetermined:
        continue;
      case ProgressVerdict::Progress:
        return std::optional(LineageAssessment{no_gain_roots.size(), true});
      case ProgressVerdict::NoGain:
        no_gain_roots.insert(*sibling);
        if (no_gain_roots.size() >= kRequiredNoGainRoots) {
          return std::optional(LineageAssessment{no_gain_roots.size(), false});
        }
        break;
    }
  }
  return std::optional(LineageAssessment{no_gain_roots.size(), false});
}

std::uint64_t last_recovery_scan_lock_hold_micros() { return g_last_lock_hold_micros.load(); }

}  // namespace tamrel::ai
