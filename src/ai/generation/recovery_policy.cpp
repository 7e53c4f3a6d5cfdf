#include "ai/generation/recovery_policy.h"

#include <algorithm>
#include <array>

#include "ai/generation/generation_progress.h"
#include "ai/generation/generation_request.h"
#include "ai/generation/generation_task_context.h"
#include "ai/generation/native_task_record.h"
#include "ai/generation/operation_outcome.h"
#include "ai/generation/recovery_benefit.h"
#include "base/utf8.h"
#include "logging/diagnostic_event.h"

namespace tamrel::ai {
namespace {

constexpr std::string_view kRecoveryTarget = "ai.generation.recovery";
constexpr std::size_t kMaximumSharedChildren = 16'384;

constexpr std::array<std::string_view, 4> kReasonNames = {"transient_transport", "provider_compatibility",
                                                          "contract_repair", "output_compaction"};
// The decision paths, one per reason and outcome: paths are formed only from these constants.
constexpr std::array<std::string_view, 4> kAllowedPaths = {
    "$.nativeRecoveryDecisions.transient_transport_allowed", "$.nativeRecoveryDecisions.provider_compatibility_allowed",
    "$.nativeRecoveryDecisions.contract_repair_allowed", "$.nativeRecoveryDecisions.output_compaction_allowed"};
constexpr std::array<std::string_view, 4> kDeniedPaths = {
    "$.nativeRecoveryDecisions.transient_transport_denied", "$.nativeRecoveryDecisions.provider_compatibility_denied",
    "$.nativeRecoveryDecisions.contract_repair_denied", "$.nativeRecoveryDecisions.output_compaction_denied"};

bool matches(const NativeTaskRecord& record, const GenerationScope& scope, std::string_view stage,
             std::string_view request_key) {
  return record.scope.recovery_budget == scope.recovery_budget && record.scope.operation_id == scope.operation_id &&
         record.stage == stage && record.request_key == request_key;
}

// The trigger request of a contract repair: the matching native task's current request, when its
// linkage is intact.
std::optional<std::string> benefit_trigger_request(const GenerationScope& scope, std::string_view stage,
                                                   std::string_view request_key) {
  const std::shared_ptr<NativeTaskRecord> record = current_native_task_record();
  if (!record || !matches(*record, scope, stage, request_key)) return std::nullopt;
  auto state = record->state.lock();
  if (!state || (*state)->linkage_incomplete) return std::nullopt;
  return (*state)->current_request_id;
}

// False when the assessment says another repair of the same kind is not worth its request.
bool contract_repair_is_worth_it(const GenerationScope& scope, std::string_view stage, std::string_view request_key,
                                 std::string_view trigger_code) {
  const auto trigger = benefit_trigger_request(scope, stage, request_key);
  if (!trigger) return true;
  auto assessed = assess_recovery_lineage(scope.database, scope.operation_id, *trigger, stage, trigger_code);
  if (!assessed || !*assessed) return true;
  const LineageAssessment& assessment = **assessed;
  const bool budget_decides =
      assessment.recent_progress_observed || assessment.no_gain_sibling_roots < kRequiredNoGainRoots;
  json::Object policy;
  policy.append_unchecked("schemaVersion", 1);
  policy.append_unchecked("decision", budget_decides ? "budget_policy" : "stop_same_strategy");
  policy.append_unchecked("reason", "observed_native_progress");
  policy.append_unchecked("noGainSiblingRoots", json::Value::from_u64(assessment.no_gain_sibling_roots));
  policy.append_unchecked("recentProgressObserved", assessment.recent_progress_observed);
  policy.append_unchecked("requiredNoGainRoots", json::Value::from_u64(kRequiredNoGainRoots));
  policy.append_unchecked("inspectionLimit", json::Value::from_u64(kRecoveryInspectionLimit));
  policy.append_unchecked("quality", "not_measured");
  log_generation_accounting_incomplete(patch_generation_request_payload(
      scope.database, "$.nativeRecoveryPolicy", json::Value(std::move(policy)), *trigger, scope.operation_id));
  return budget_decides;
}

bool reserve(const GenerationScope& scope, const std::string& logical_task, RecoveryReason reason) {
  auto budget = scope.recovery_budget->lock();
  if (!budget) return false;
  (*budget)->known_tasks.insert(logical_task);
  const auto mapped = (*budget)->root_by_task.find(logical_task);
  const std::string root = mapped != (*budget)->root_by_task.end() ? mapped->second : logical_task;
  auto& reasons = (*budget)->reasons_by_root[root];
  const std::string name(recovery_reason_name(reason));
  if (reasons.contains(name) || reasons.size() >= kMaximumRecoveries) return false;
  reasons.insert(name);
  return true;
}

void write_decision(const GenerationScope& scope, std::string_view stage, std::string_view request_key,
                    RecoveryReason reason, std::string_view trigger_code, bool allowed) {
  const std::shared_ptr<NativeTaskRecord> record = current_native_task_record();
  if (!record || !matches(*record, scope, stage, request_key)) return;
  auto state = record->state.lock();
  if (!state) return;
  const std::optional<std::string>& trigger = (*state)->current_request_id;
  json::Object decision;
  decision.append_unchecked("schemaVersion", 1);
  decision.append_unchecked("reason", std::string(recovery_reason_name(reason)));
  decision.append_unchecked("triggerCode", ledger_error_code(trigger_code));
  decision.append_unchecked("allowed", allowed);
  decision.append_unchecked("triggerRequestId", trigger ? json::Value(*trigger) : json::Value());
  json::Value record_value(std::move(decision));
  const auto index = static_cast<std::size_t>(reason);
  if (trigger) {
    log_generation_accounting_incomplete(patch_generation_request_payload(
        scope.database, allowed ? kAllowedPaths[index] : kDeniedPaths[index], record_value, *trigger,
        scope.operation_id));
  }
  if (allowed) (*state)->pending_recovery = std::move(record_value);
}

bool is_stage_word(std::string_view stage) {
  return !stage.empty() && stage.size() <= 80 &&
         std::ranges::all_of(stage, [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

std::optional<std::string> shared_task_key(std::string_view stage, std::string_view key) {
  if (key.size() != 64) return std::nullopt;
  std::string lowered(key);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return logical_task_key(stage, lowered);
}

CommandError recovery_scope_invalid() {
  return CommandError("generation_recovery_scope_invalid",
                      "Recovery task ownership changed; an existing allowance was not reset.");
}

}  // namespace

std::string_view recovery_reason_name(RecoveryReason reason) { return kReasonNames[static_cast<std::size_t>(reason)]; }

bool apply_generation_recovery_policy(const GenerationScope& scope, std::string_view stage,
                                      std::optional<std::string_view> key, RecoveryReason reason,
                                      std::string_view trigger_code) {
  const std::string request_key = derive_generation_request_key(scope, stage, key);
  const std::string logical_task = logical_task_key(stage, request_key);
  std::string_view event;
  bool allowed = false;
  if (reason == RecoveryReason::ContractRepair && !contract_repair_is_worth_it(scope, stage, request_key, trigger_code)) {
    event = "generation_recovery_ineffective";
  } else {
    allowed = reserve(scope, logical_task, reason);
    if (allowed) record_document_task_recovery(recovery_reason_name(reason));
    event = allowed ? "generation_recovery_reserved" : "generation_recovery_budget_exhausted";
  }
  emit_diagnostic_event(DiagnosticLevel::debug, kRecoveryTarget, event,
                        "Applied the bounded logical-task recovery policy without logging prompt or response content.",
                        json::Value(json::Object{{"operationId", scope.operation_id},
                                                 {"stage", std::string(stage)},
                                                 {"requestKey", request_key},
                                                 {"reason", std::string(recovery_reason_name(reason))},
                                                 {"triggerCode", std::string(utf8::prefix_scalars(trigger_code, 80))},
                                                 {"allowed", allowed},
                                                 {"maximumRecoveries", json::Value::from_u64(kMaximumRecoveries)}}));
  write_decision(scope, stage, request_key, reason, trigger_code, allowed);
  return allowed;
}

bool apply_recovery_policy_in_scope(const std::optional<GenerationScope>& scope, std::string_view stage,
                                    std::optional<std::string_view> key, RecoveryReason reason,
                                    std::string_view trigger_code) {
  if (scope) return apply_generation_recovery_policy(*scope, stage, key, reason, trigger_code);
  record_document_task_recovery(recovery_reason_name(reason));
  return true;
}

bool reserve_transient_recovery(std::string_view trigger_code) {
  const GenerationTaskContext* context = current_generation_task_context();
  if (context == nullptr) {
    return apply_recovery_policy_in_scope(std::nullopt, "", std::nullopt, RecoveryReason::TransientTransport,
                                          trigger_code);
  }
  const std::optional<std::string_view> key =
      context->request_key ? std::optional<std::string_view>(*context->request_key) : std::nullopt;
  return apply_generation_recovery_policy(context->scope, context->stage, key, RecoveryReason::TransientTransport,
                                          trigger_code);
}

Result<void> share_recovery_allowance(const GenerationScope& scope, std::string_view stage, std::string_view root_key,
                                      std::span<const std::string> child_keys) {
  if (!is_stage_word(stage) || child_keys.empty() || child_keys.size() > kMaximumSharedChildren) {
    return std::unexpected(recovery_scope_invalid());
  }
  const auto root = shared_task_key(stage, root_key);
  if (!root) return std::unexpected(recovery_scope_invalid());
  std::vector<std::string> children;
  children.reserve(child_keys.size());
  for (const std::string& key : child_keys) {
    auto child = shared_task_key(stage, key);
    if (!child) return std::unexpected(recovery_scope_invalid());
    children.push_back(std::move(*child));
  }
  auto budget = scope.recovery_budget->lock();
  if (!budget) return std::unexpected(recovery_scope_invalid());
  RecoveryBudgetState& state = **budget;
  if (state.root_by_task.contains(*root)) return std::unexpected(recovery_scope_invalid());
  for (const std::string& child : children) {
    if (child == *root) continue;
    const auto mapped = state.root_by_task.find(child);
    if (mapped != state.root_by_task.end()) {
      if (mapped->second != *root) return std::unexpected(recovery_scope_invalid());
      continue;
    }
    if (state.known_tasks.contains(child) || state.shared_roots.contains(child)) {
      return std::unexpected(recovery_scope_invalid());
    }
  }
  state.shared_roots.insert(*root);
  for (const std::string& child : children) {
    if (child != *root) state.root_by_task.try_emplace(child, *root);
  }
  return {};
}

}  // namespace tamrel::ai
