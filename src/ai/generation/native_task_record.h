// Native task records: the native work around a task's provider requests (extracting knowledge,
// authoring cards, sections, lessons, scripts; admitting the candidates a reply declares) and
// what it did, written into the payload record of the request that is current for the task:
// `$.nativeTask` (the outcome), `$.nativeCheckpoint` (progress between two checkpoints),
// `$.nativeAdmission` (flashcard candidate admission) and `$.nativeAuthoring` (what an authoring
// task returned).
//
// A NativeTaskRecord is shared by its handle, the task-local native task slot and the request
// opening that attaches requests to it. Every read and write happens under the record's
// poisonable lock, and payload writes run while it is held: the lock order is record, then the
// library database. A poisoned lock skips the write; ledger failures are logged, never returned,
// and never change the native work's result.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/generation/generation_scope.h"
#include "base/command_error.h"
#include "base/json/value.h"
#include "base/poisonable_mutex.h"

namespace tamrel::ai {

struct DeferredAnnotations {
  std::uint32_t count = 0;
  std::map<std::string, std::uint32_t> rules;  // byte order
};

// The knowledge-authoring checkpoint that extraction hands in.
struct Snapshot {
  std::uint32_t accepted_units = 0;
  std::uint32_t rejected_proposals = 0;
  std::uint32_t unaccounted_sources = 0;
  std::optional<std::uint32_t> unresolved_regions;
  bool protocol_complete = false;
  std::map<std::string, std::uint32_t> rejection_rules;  // byte order
  std::optional<DeferredAnnotations> deferred_annotations;
};

json::Value serialize_deferred_annotations(const DeferredAnnotations& annotations);
json::Value serialize_authoring_snapshot(const Snapshot& snapshot);

// What flashcard authoring's candidate admission saw.
struct CandidateAdmissionSummary {
  std::optional<std::uint64_t> declared_candidates;
  std::vector<json::Value> rejections;
  std::string failure_boundary;
  std::uint64_t admitted_candidates = 0;
};

struct NativeTaskState {
  std::optional<Snapshot> last_checkpoint;
  std::optional<Snapshot> baseline_checkpoint;
  std::optional<std::string> current_request_id;
  std::optional<json::Value> pending_recovery;
  bool linkage_incomplete = false;
};

struct NativeTaskRecord {
  NativeTaskRecord(GenerationScope scope_value, std::string stage_value, std::string request_key_value)
      : scope(std::move(scope_value)), stage(std::move(stage_value)), request_key(std::move(request_key_value)) {}

  const GenerationScope scope;
  const std::string stage;
  const std::string request_key;  // 64 lower-case hexadecimal digits
  PoisonableMutex<NativeTaskState> state;
};

// The owner's handle. Dropped before an outcome was recorded, it records "interrupted" with
// "native_task_interrupted". Move-only; used by its owner only.
class NativeTaskHandle {
 public:
  NativeTaskHandle() = default;
  explicit NativeTaskHandle(std::shared_ptr<NativeTaskRecord> record) : record_(std::move(record)) {}
  NativeTaskHandle(NativeTaskHandle&& other) noexcept;
  NativeTaskHandle& operator=(NativeTaskHandle&&) = delete;
  NativeTaskHandle(const NativeTaskHandle&) = delete;
  NativeTaskHandle& operator=(const NativeTaskHandle&) = delete;
  ~NativeTaskHandle();

  [[nodiscard]] const std::shared_ptr<NativeTaskRecord>& record() const { return record_; }

 private:
  friend void record_native_task_outcome(NativeTaskHandle& handle, std::string_view state,
                                         std::optional<std::string_view> error_code);
  std::shared_ptr<NativeTaskRecord> record_;
  bool recorded_ = false;
};

// Without a scope the handle holds no record and every later call on it does nothing.
NativeTaskHandle begin_native_task_record(const std::optional<GenerationScope>& scope, std::string_view stage,
                                          std::optional<std::string_view> request_key);

// Writes `$.nativeTask` {schemaVersion, state, errorCode, lastCheckpoint} on the current request,
// at most once per handle; nothing when no request is current.
void record_native_task_outcome(NativeTaskHandle& handle, std::string_view state,
                                std::optional<std::string_view> error_code);

// "returned", or "failed" with the sanitised code of `failure`.
void record_native_task_result(NativeTaskHandle& handle, const CommandError* failure);

// The record of the native task whose work runs on this thread, or null.
std::shared_ptr<NativeTaskRecord> current_native_task_record();

// Makes `record` the thread's native task slot for the guard's life and restores the previous one
// on every exit path. Created and destroyed on the same thread.
class ScopedNativeTaskSlot {
 public:
  explicit ScopedNativeTaskSlot(std::shared_ptr<NativeTaskRecord> record);
  ScopedNativeTaskSlot(const ScopedNativeTaskSlot&) = delete;
  ScopedNativeTaskSlot& operator=(const ScopedNativeTaskSlot&) = delete;
  ~ScopedNativeTaskSlot();

 private:
  std::shared_ptr<NativeTaskRecord> previous_;
};

// Through the slot: writes `$.nativeCheckpoint` (before = the baseline of the current request,
// after, gain) when a request is current, and keeps the snapshot as the last checkpoint.
void record_native_checkpoint(Snapshot snapshot);

// Through the slot, for "flashcard_authoring" tasks only: writes `$.nativeAdmission`.
// `selected_candidates` is the success value's selection count; `failure` the admission's error.
void record_candidate_admission(const CandidateAdmissionSummary& summary, std::optional<std::uint64_t> selected_candidates,
                                const CommandError* failure);

// The seven authoring kinds with their stage and item word.
enum class NativeAuthoringKind : std::uint8_t {
  Flashcards, Guide, GuideEditorial, FlashcardCuration, Lesson, Lecture, Podcast
};
std::string_view native_authoring_stage(NativeAuthoringKind kind);
std::string_view native_authoring_item_kind(NativeAuthoringKind kind);

// Runs `task` inside a native task of the kind's stage with the slot holding its record, writes
// `$.nativeAuthoring` and the outcome, and answers the task's result unchanged. If `task` throws,
// the handle's drop records "interrupted" / "native_task_interrupted".
template <class T>
Result<T> record_native_authoring_outcome(const std::optional<GenerationScope>& scope, NativeAuthoringKind kind,
                                          std::optional<std::string_view> request_key,
                                          const std::function<Result<T>()>& task,
                                          const std::function<std::uint64_t(const T&)>& count_items);

// Writes `value` at `path` (a code constant) of the request's payload; failures are logged.
void set_native_task_payload_value(const GenerationScope& scope, std::string_view request_id, std::string_view path,
                                   const json::Value& value);

namespace detail {
void write_native_authoring_record(NativeTaskHandle& handle, NativeAuthoringKind kind,
                                   std::optional<std::uint64_t> returned_items);
}

template <class T>
Result<T> record_native_authoring_outcome(const std::optional<GenerationScope>& scope, NativeAuthoringKind kind,
                                          std::optional<std::string_view> request_key,
                                          const std::function<Result<T>()>& task,
                                          const std::function<std::uint64_t(const T&)>& count_items) {
  NativeTaskHandle handle = begin_native_task_record(scope, native_authoring_stage(kind), request_key);
  Result<T> result = [&] {
    ScopedNativeTaskSlot slot(handle.record());
    return task();
  }();
  detail::write_native_authoring_record(handle, kind, result ? std::optional(count_items(*result)) : std::nullopt);
  record_native_task_result(handle, result ? nullptr : &result.error());
  return result;
}

}  // namespace tamrel::ai
