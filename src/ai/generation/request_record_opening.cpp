#include "ai/generation/request_record_opening.h"

#include <array>
#include <limits>
#include <utility>

#include "ai/generation/generation_progress.h"
#include "ai/generation/generation_task_context.h"
#include "ai/generation/native_task_record.h"
#include "ai/generation/operation_outcome.h"
#include "ai/generation/payload/request_payload_record.h"
#include "ai/usage/token_usage.h"
#include "base/hash.h"
#include "base/json/writer.h"

namespace tamrel::ai {
namespace {

constexpr std::uint64_t kMaximumRecoveries = 2;
constexpr std::uint64_t kMaximumPerReason = 1;

json::Value recovery_scope_member(const GenerationScope& scope, const std::string& logical_task) {
  auto budget = scope.recovery_budget->lock();
  if (!budget) return json::Value();
  (*budget)->known_tasks.insert(logical_task);
  const auto mapped = (*budget)->root_by_task.find(logical_task);
  const std::string root = mapped != (*budget)->root_by_task.end() ? mapped->second : logical_task;
  json::Object member;
  member.append_unchecked("version", 1);
  member.append_unchecked("rootTaskKey", root);
  member.append_unchecked("shared", root != logical_task);
  member.append_unchecked("maximumRecoveries", json::Value::from_u64(kMaximumRecoveries));
  member.append_unchecked("maximumPerReason", json::Value::from_u64(kMaximumPerReason));
  return json::Value(std::move(member));
}

json::Value cache_prefix_member(const GenerationScope& scope, std::string_view stage, std::string_view provider,
                                const std::string& wire, const std::string& wire_hash) {
  json::Object member;
  auto state = scope.cache_prefix->lock();
  if (!state) {
    member.append_unchecked("comparable", false);
    member.append_unchecked("commonPrefixBytes", 0);
    member.append_unchecked("measurementBounded", false);
    member.append_unchecked("sampleLimitBytes", json::Value::from_u64(kCachePrefixSampleLimit));
    return json::Value(std::move(member));
  }
  std::string key(stage);
  key.append("|").append(provider);
  const std::size_t kept = std::min(wire.size(), kCachePrefixSampleLimit);
  const bool over_limit = wire.size() > kCachePrefixSampleLimit;
  auto& samples = (*state)->by_stage_and_provider;
  const auto previous = samples.find(key);
  if (previous != samples.end()) {
    const std::string& sample = previous->second.wire_bytes;
    const std::size_t limit = std::min(kept, sample.size());
    const auto [ours, theirs] = std::mismatch(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(limit),
                                              sample.begin());
    const std::size_t common = static_cast<std::size_t>(ours - wire.begin());
    member.append_unchecked("comparable", true);
    member.append_unchecked("commonPrefixBytes", json::Value::from_u64(common));
    member.append_unchecked("measurementBounded",
                            common == kCachePrefixSampleLimit && (over_limit || previous->second.bounded));
    member.append_unchecked("sampleLimitBytes", json::Value::from_u64(kCachePrefixSampleLimit));
    member.append_unchecked("previousWireRequestHash", previous->second.wire_request_hash);
  } else {
    member.append_unchecked("comparable", false);
    member.append_unchecked("commonPrefixBytes", 0);
    member.append_unchecked("measurementBounded", false);
    member.append_unchecked("sampleLimitBytes", json::Value::from_u64(kCachePrefixSampleLimit));
    member.append_unchecked("previousWireRequestHash", json::Value());
  }
  samples.insert_or_assign(std::move(key), CachePrefixSample{wire_hash, wire.substr(0, kept), over_limit});
  return json::Value(std::move(member));
}

std::uint64_t record_count(const json::Value& record, std::string_view pointer) {
  return unsigned_json_count(find_json_pointer(record, pointer)).value_or(0);
}

template <std::size_t N>
std::uint64_t record_sum(const json::Value& record, const std::array<std::string_view, N>& pointers) {
  std::uint64_t sum = 0;
  for (std::string_view pointer : pointers) sum = saturating_add(sum, record_count(record, pointer));
  return sum;
}

constexpr std::array<std::string_view, 4> kTextPointers = {"/systemInstructionBytes", "/embeddedSchemaBytes",
                                                           "/wireSchemaBytes", "/userTextBytes"};
constexpr std::array<std::string_view, 10> kEvidencePointers = {
    "/userParts/knowledgeUnits",   "/userParts/groundingEvidence", "/userParts/structuralEvidence",
    "/userParts/sourceEvidence",   "/userParts/sourceWindow",      "/userParts/collectionDigest",
    "/userParts/learningPlan",     "/userParts/outline",           "/userParts/repairDraft",
    "/userParts/repairTargets"};

json::Value native_task_state(std::string_view state) {
  json::Value task = json::Value::object();
  task["schemaVersion"] = json::Value::from_u64(1);
  task["state"] = json::Value(state);
  return task;
}

void patch_logged(const GenerationScope& scope, std::string_view path, json::Value value, const std::string& request_id) {
  log_generation_accounting_incomplete(
      patch_generation_request_payload(scope.database, path, value, request_id, scope.operation_id));
}

// Makes the new request the native task's current one when the running native task is this
// logical task of this operation.
void attach_to_native_task(const GenerationScope& scope, std::string_view stage, std::string_view request_key,
                           const std::string& request_id) {
  const std::shared_ptr<NativeTaskRecord> record = current_native_task_record();
  if (!record || record->scope.recovery_budget != scope.recovery_budget ||
      record->scope.operation_id != scope.operation_id || record->stage != stage || record->request_key != request_key) {
    return;
  }
  auto guard = record->state.lock();
  if (!guard) return;
  NativeTaskState& state = **guard;
  std::optional<std::string> previous = std::exchange(state.current_request_id, request_id);
  state.baseline_checkpoint = state.last_checkpoint;
  std::optional<json::Value> recovery = std::exchange(state.pending_recovery, std::nullopt);
  json::Object lineage;
  lineage.append_unchecked("schemaVersion", 1);
  lineage.append_unchecked("previousRequestId", previous ? json::Value(*previous) : json::Value());
  lineage.append_unchecked("recovery", recovery ? std::move(*recovery) : json::Value());
  lineage.append_unchecked("linkageIncomplete", state.linkage_incomplete);
  patch_logged(scope, "$.nativeLineage", json::Value(std::move(lineage)), request_id);
  patch_logged(scope, "$.nativeTask", native_task_state("running"), request_id);
  if (previous) {
    json::Value continued = native_task_state("continued");
    continued.as_object().append_unchecked("nextRequestId", request_id);
    patch_logged(scope, "$.nativeTask", std::move(continued), *previous);
  }
}

void mark_native_linkage_lost() {
  const std::shared_ptr<NativeTaskRecord> record = current_native_task_record();
  if (!record) return;
  auto guard = record->state.lock();
  if (!guard) return;
  NativeTaskState& state = **guard;
  if (std::optional<std::string> current = std::exchange(state.current_request_id, std::nullopt)) {
    json::Value lost = native_task_state("linkage_lost");
    lost.as_object().append_unchecked("errorCode", "request_accounting_failed");
    patch_logged(record->scope, "$.nativeTask", std::move(lost), *current);
  }
  state.pending_recovery.reset();
  state.linkage_incomplete = true;
}

struct ModuleTaskKind {
  std::string_view module;
  std::string_view kind;
};
constexpr std::array<ModuleTaskKind, 14> kModuleTaskKinds = {{
    {"lesson", "lesson_authoring"},
    {"curation", "flashcard_curation"},
    {"extraction", "knowledge_extraction"},
    {"flashcards", "flashcard_authoring"},
    {"study_guide", "guide_authoring"},
    {"section_plan", "guide_authoring"},
    {"source_notes", "source_notes_authoring"},
    {"document_view", "document_synthesis"},
    {"mark_question", "mark_question"},
    {"lecture_script", "lecture_authoring"},
    {"figure_reading", "figure_reading"},
    {"podcast_script", "podcast_authoring"},
    {"collection_view", "collection_synthesis"},
    {"artifact_metadata", "artifact_metadata"},
}};

}  // namespace

Result<GenerationRequestRecord> begin_generation_request(const GenerationScope& scope, std::string_view stage,
                                                         const json::Value& body,
                                                         std::optional<std::string_view> request_key,
                                                         std::string_view provider) {
  const std::string wire = json::write(body);
  const std::string wire_hash = sha256_hex(wire);
  const std::string key = request_key ? std::string(*request_key) : wire_hash;
  json::Value record = build_request_payload_record(body);
  const std::string logical_task = logical_task_key(stage, derive_generation_request_key(scope, stage, key));

  if (json::Value recovery = recovery_scope_member(scope, logical_task); !recovery.is_null()) {
    record.as_object().append_unchecked("recoveryScope", std::move(recovery));
  }
  record.as_object().append_unchecked("cachePrefix", cache_prefix_member(scope, stage, provider, wire, wire_hash));

  const json::Value* model_value = body.find("model");
  const std::string model = model_value != nullptr && model_value->is_string() ? model_value->as_string() : "unknown";
  const std::uint64_t max_output_tokens = unsigned_json_count(body.find("max_tokens")).value_or(0);
  note_provider_request_progress(ProviderRequestProgress{
      .stage = stage,
      .provider = provider,
      .model = model,
      .serialized_bytes = record_count(record, "/serializedRequestBytes"),
      .text_bytes = record_sum(record, kTextPointers),
      .image_count = record_count(record, "/imageCount"),
      .evidence_bytes = record_sum(record, kEvidencePointers),
      .max_output_tokens = max_output_tokens,
  });

  auto request_id =
      insert_generation_request(scope.database, scope.operation_id, stage, key, provider, model, record, max_output_tokens);
  if (!request_id) return std::unexpected(std::move(request_id.error()));
  attach_to_native_task(scope, stage, key, *request_id);
  return GenerationRequestRecord(scope, std::move(*request_id));
}

std::optional<GenerationRequestRecord> open_streamed_request_record(const json::Value& body) {
  const GenerationTaskContext* context = current_generation_task_context();
  if (context == nullptr) return std::nullopt;
  const std::optional<std::string_view> key =
      context->request_key ? std::optional<std::string_view>(*context->request_key) : std::nullopt;
  auto opened = begin_generation_request(context->scope, context->stage, body, key, context->provider);
  if (opened) return std::move(*opened);
  mark_native_linkage_lost();
  log_generation_accounting_incomplete(std::unexpected(std::move(opened.error())));
  return std::nullopt;
}

std::string_view ai_task_kind_for_source_file(std::string_view source_path) {
  const std::size_t separator = source_path.find_last_of("/\\");
  std::string_view name = separator == std::string_view::npos ? source_path : source_path.substr(separator + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  for (const ModuleTaskKind& entry : kModuleTaskKinds) {
    if (entry.module == name) return entry.kind;
  }
  return "unclassified";
}

}  // namespace tamrel::ai
