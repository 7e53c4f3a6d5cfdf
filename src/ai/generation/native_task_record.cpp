#include "ai/generation/native_task_record.h"

#include <array>

#include "ai/generation/generation_request.h"
#include "ai/generation/operation_outcome.h"

namespace tamrel::ai {
namespace {

thread_local std::shared_ptr<NativeTaskRecord> tls_native_task;

json::Value count_map(const std::map<std::string, std::uint32_t>& counts) {
  json::Object object;
  for (const auto& [name, count] : counts) object.append_unchecked(name, json::Value::from_u64(count));
  return json::Value(std::move(object));
}

json::Value optional_snapshot(const std::optional<Snapshot>& snapshot) {
  return snapshot ? serialize_authoring_snapshot(*snapshot) : json::Value();
}

json::Value checkpoint_gain(const Snapshot& before, const Snapshot& after) {
  const std::int64_t accepted = static_cast<std::int64_t>(after.accepted_units) - before.accepted_units;
  const std::int64_t rejected = static_cast<std::int64_t>(after.rejected_proposals) - before.rejected_proposals;
  const std::int64_t unaccounted = static_cast<std::int64_t>(after.unaccounted_sources) - before.unaccounted_sources;
  std::optional<std::int64_t> unresolved;
  if (before.unresolved_regions && after.unresolved_regions) {
    unresolved = static_cast<std::int64_t>(*after.unresolved_regions) - *before.unresolved_regions;
  }
  std::optional<std::int64_t> deferred;
  if (before.deferred_annotations && after.deferred_annotations) {
    deferred = static_cast<std::int64_t>(after.deferred_annotations->count) - before.deferred_annotations->count;
  }
  const bool progress = accepted > 0 || rejected < 0 || unaccounted < 0 || (unresolved && *unresolved < 0) ||
                        (deferred && *deferred < 0);
  const bool regression = accepted < 0 || rejected > 0 || unaccounted > 0 || (unresolved && *unresolved > 0) ||
                          (deferred && *deferred > 0);
  json::Object gain;
  gain.append_unchecked("acceptedUnitsDelta", accepted);
  gain.append_unchecked("rejectedProposalsDelta", rejected);
  gain.append_unchecked("unaccountedSourcesDelta", unaccounted);
  gain.append_unchecked("unresolvedRegionsDelta", unresolved ? json::Value(*unresolved) : json::Value());
  gain.append_unchecked("deferredAnnotationsDelta", deferred ? json::Value(*deferred) : json::Value());
  gain.append_unchecked("hasNativeProgress", progress);
  gain.append_unchecked("hasNativeRegression", regression);
  return json::Value(std::move(gain));
}

struct AuthoringKindNames {
  std::string_view stage;
  std::string_view item_kind;
};
constexpr std::array<AuthoringKindNames, 7> kAuthoringKinds = {{
    {"flashcard_authoring", "cards"},
    {"guide_authoring", "guide_sections"},
    {"guide_editorial", "guide_editorials"},
    {"flashcard_curation", "curation_selections"},
    {"lesson_authoring", "lessons"},
    {"lecture_authoring", "lecture_scripts"},
    {"podcast_authoring", "podcast_scripts"},
}};

json::Value optional_count(std::optional<std::uint64_t> count) {
  return count ? json::Value::from_u64(*count) : json::Value();
}

}  // namespace

json::Value serialize_deferred_annotations(const DeferredAnnotations& annotations) {
  json::Object object;
  object.append_unchecked("count", json::Value::from_u64(annotations.count));
  object.append_unchecked("rules", count_map(annotations.rules));
  return json::Value(std::move(object));
}

json::Value serialize_authoring_snapshot(const Snapshot& snapshot) {
  json::Object object;
  object.append_unchecked("acceptedUnits", json::Value::from_u64(snapshot.accepted_units));
  object.append_unchecked("rejectedProposals", json::Value::from_u64(snapshot.rejected_proposals));
  object.append_unchecked("unaccountedSources", json::Value::from_u64(snapshot.unaccounted_sources));
  object.append_unchecked("unresolvedRegions", snapshot.unresolved_regions
                                                   ? json::Value::from_u64(*snapshot.unresolved_regions)
                                                   : json::Value());
  object.append_unchecked("protocolComplete", snapshot.protocol_complete);
  object.append_unchecked("rejectionRules", count_map(snapshot.rejection_rules));
  if (snapshot.deferred_annotations) {
    object.append_unchecked("deferredAnnotations", serialize_deferred_annotations(*snapshot.deferred_annotations));
  }
  return json::Value(std::move(object));
}

NativeTaskHandle::NativeTaskHandle(NativeTaskHandle&& other) noexcept
    : record_(std::move(other.record_)), recorded_(other.recorded_) {
  other.recorded_ = true;
}

NativeTaskHandle::~NativeTaskHandle() {
  try {
    record_native_task_outcome(*this, "interrupted", "native_task_interrupted");
  } catch (...) {
    // Dropped from a destructor: a failing write must not end the process.
  }
}

NativeTaskHandle begin_native_task_record(const std::optional<GenerationScope>& scope, std::string_view stage,
                                          std::optional<std::string_view> request_key) {
  if (!scope) return NativeTaskHandle();
  return NativeTaskHandle(std::make_shared<NativeTaskRecord>(
      *scope, std::string(stage), derive_generation_request_key(*scope, stage, request_key)));
}

void record_native_task_outcome(NativeTaskHandle& handle, std::string_view state,
                                std::optional<std::string_view> error_code) {
  if (handle.recorded_) return;
  handle.recorded_ = true;
  if (!handle.record_) return;
  NativeTaskRecord& record = *handle.record_;
  auto guard = record.state.lock();
  if (!guard || !(*guard)->current_request_id) return;
  json::Object outcome;
  outcome.append_unchecked("schemaVersion", 1);
  outcome.append_unchecked("state", std::string(state));
  outcome.append_unchecked("errorCode", error_code ? json::Value(*error_code) : json::Value());
  outcome.append_unchecked("lastCheckpoint", optional_snapshot((*guard)->last_checkpoint));
  log_generation_accounting_incomplete(patch_generation_request_payload(
      record.scope.database, "$.nativeTask", json::Value(std::move(outcome)), *(*guard)->current_request_id,
      record.scope.operation_id));
}

void record_native_task_result(NativeTaskHandle& handle, const CommandError* failure) {
  if (failure == nullptr) {
    record_native_task_outcome(handle, "returned", std::nullopt);
    return;
  }
  const std::string code = ledger_error_code(failure->code);
  record_native_task_outcome(handle, "failed", code);
}

std::shared_ptr<NativeTaskRecord> current_native_task_record() { return tls_native_task; }

ScopedNativeTaskSlot::ScopedNativeTaskSlot(std::shared_ptr<NativeTaskRecord> record)
    : previous_(std::exchange(tls_native_task, std::move(record))) {}

ScopedNativeTaskSlot::~ScopedNativeTaskSlot() { tls_native_task = std::move(previous_); }

void record_native_checkpoint(Snapshot snapshot) {
  const std::shared_ptr<NativeTaskRecord> record = current_native_task_record();
  if (!record) return;
  auto guard = record->state.lock();
  if (!guard) return;
  NativeTaskState& state = **guard;
  if (state.current_request_id) {
    json::Object checkpoint;
    checkpoint.append_unchecked("schemaVersion", 1);
    checkpoint.append_unchecked("before", optional_snapshot(state.baseline_checkpoint));
    checkpoint.append_unchecked("after", serialize_authoring_snapshot(snapshot));
    checkpoint.append_unchecked("gain", state.baseline_checkpoint ? checkpoint_gain(*state.baseline_checkpoint, snapshot)
                                                                  : json::Value());
    log_generation_accounting_incomplete(patch_generation_request_payload(
        record->scope.database, "$.nativeCheckpoint", json::Value(std::move(checkpoint)), *state.current_request_id,
        record->scope.operation_id));
  }
  state.last_checkpoint = std::move(snapshot);
}

void record_candidate_admission(const CandidateAdmissionSummary& summary, std::optional<std::uint64_t> selected_candidates,
                                const CommandError* failure) {
  const std::shared_ptr<NativeTaskRecord> record = current_native_task_record();
  if (!record || record->stage != "flashcard_authoring") return;
  auto guard = record->state.lock();
  if (!guard || !(*guard)->current_request_id) return;
  const bool succeeded = failure == nullptr;
  const std::uint64_t rejected = summary.rejections.size();
  const std::uint64_t examined = summary.admitted_candidates + rejected;
  json::Object admission;
  admission.append_unchecked("schemaVersion", 1);
  admission.append_unchecked("state", succeeded ? "returned" : "failed");
  admission.append_unchecked("declaredCandidates", optional_count(summary.declared_candidates));
  admission.append_unchecked("examinedCandidates", json::Value::from_u64(examined));
  admission.append_unchecked("admittedCandidates", json::Value::from_u64(summary.admitted_candidates));
  const std::optional<std::uint64_t> selected = succeeded ? selected_candidates : std::nullopt;
  admission.append_unchecked("selectedCandidates", optional_count(selected));
  admission.append_unchecked(
      "unselectedAdmittedCandidates",
      succeeded ? json::Value::from_u64(summary.admitted_candidates > selected.value_or(0)
                                            ? summary.admitted_candidates - selected.value_or(0)
                                            : 0)
                : json::Value());
  admission.append_unchecked(
      "unexaminedCandidates",
      summary.declared_candidates
          ? json::Value::from_u64(*summary.declared_candidates > examined ? *summary.declared_candidates - examined : 0)
          : json::Value());
  admission.append_unchecked("rejectedCandidates", json::Value::from_u64(rejected));
  admission.append_unchecked("rejections", json::Value(json::Array(summary.rejections)));
  admission.append_unchecked("failureBoundary", succeeded ? json::Value() : json::Value(summary.failure_boundary));
  admission.append_unchecked("errorCode", succeeded ? json::Value() : json::Value(ledger_error_code(failure->code)));
  admission.append_unchecked("persistence", "not_observed");
  log_generation_accounting_incomplete(patch_generation_request_payload(
      record->scope.database, "$.nativeAdmission", json::Value(std::move(admission)), *(*guard)->current_request_id,
      record->scope.operation_id));
}

std::string_view native_authoring_stage(NativeAuthoringKind kind) {
  return kAuthoringKinds[static_cast<std::size_t>(kind)].stage;
}

std::string_view native_authoring_item_kind(NativeAuthoringKind kind) {
  return kAuthoringKinds[static_cast<std::size_t>(kind)].item_kind;
}

void set_native_task_payload_value(const GenerationScope& scope, std::string_view request_id, std::string_view path,
                                   const json::Value& value) {
  log_generation_accounting_incomplete(
      patch_generation_request_payload(scope.database, path, value, request_id, scope.operation_id));
}

namespace detail {

void write_native_authoring_record(NativeTaskHandle& handle, NativeAuthoringKind kind,
                                   std::optional<std::uint64_t> returned_items) {
  const std::shared_ptr<NativeTaskRecord>& record = handle.record();
  if (!record) return;
  auto guard = record->state.lock();
  if (!guard || !(*guard)->current_request_id) return;
  json::Object authoring;
  authoring.append_unchecked("schemaVersion", 1);
  authoring.append_unchecked("state", returned_items ? "returned" : "failed");
  authoring.append_unchecked("itemKind", std::string(native_authoring_item_kind(kind)));
  authoring.append_unchecked("returnedItems", optional_count(returned_items));
  authoring.append_unchecked("persistence", "not_observed");
  log_generation_accounting_incomplete(patch_generation_request_payload(
      record->scope.database, "$.nativeAuthoring", json::Value(std::move(authoring)), *(*guard)->current_request_id,
      record->scope.operation_id));
}

}  // namespace detail
}  // namespace tamrel::ai
