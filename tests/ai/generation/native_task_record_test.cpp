// Native task records: outcomes written once on the current request, sanitised codes, checkpoint
// gains against the request's baseline, candidate admission counts, and the authoring wrapper
// whose handle records an interruption when the work does not return.
#include "ai/generation/native_task_record.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "ai/generation/generation_operation.h"
#include "ai/generation/request_record_opening.h"
#include "base/json/json.h"
#include "ledger_test_library.h"

namespace tamrel::ai {
namespace {

const std::string kKey(64, 'd');

class NativeTaskRecords : public testing::LedgerTest {
 protected:
  void SetUp() override {
    auto operation = start_generation_operation(library_, std::nullopt, std::nullopt, std::nullopt, "lesson_authoring");
    ASSERT_TRUE(operation);
    scope_ = operation->hand_over();
  }
  // Opens a request attached to `record` (the slot must hold it).
  std::string attach(std::string_view stage) {
    auto opened = begin_generation_request(scope_, stage, json::Value::object(), kKey, "openai");
    EXPECT_TRUE(opened);
    if (!opened) return {};
    opened->mark_finished();
    return opened->request_id();
  }
  std::string payload(const std::string& id, std::string_view path) {
    return row(fmt::format("SELECT json_extract(payload_bytes_json,'{}') FROM generation_requests WHERE id='{}'", path, id));
  }
  GenerationScope scope_{.operation_id = "", .database = library_};
};

Snapshot snapshot(std::uint32_t accepted, std::uint32_t rejected, std::uint32_t unaccounted,
                  std::optional<std::uint32_t> unresolved = std::nullopt, std::optional<std::uint32_t> deferred = std::nullopt) {
  Snapshot s;
  s.accepted_units = accepted;
  s.rejected_proposals = rejected;
  s.unaccounted_sources = unaccounted;
  s.unresolved_regions = unresolved;
  if (deferred) s.deferred_annotations = DeferredAnnotations{*deferred, {{"b", 1}, {"a", 2}}};
  return s;
}

TEST_F(NativeTaskRecords, OutcomeIsWrittenOnceWithItsSanitisedCode) {
  struct Case {
    std::string code;
    std::string stored;
  };
  const Case cases[] = {{"ai_request_canceled", "ai_request_canceled"},
                        {"Upper", "unclassified_native_error"},
                        {"a b", "unclassified_native_error"},
                        {std::string(81, 'a'), "unclassified_native_error"},
                        {std::string(80, 'a'), std::string(80, 'a')}};
  for (const Case& c : cases) {
    NativeTaskHandle handle = begin_native_task_record(scope_, "lesson_authoring", kKey);
    ScopedNativeTaskSlot slot(handle.record());
    const std::string id = attach("lesson_authoring");
    const CommandError failure(c.code, "failed");
    record_native_task_result(handle, &failure);
    record_native_task_outcome(handle, "returned", std::nullopt);
    EXPECT_EQ(payload(id, "$.nativeTask"),
              R"({"schemaVersion":1,"state":"failed","errorCode":")" + c.stored + R"(","lastCheckpoint":null})")
        << c.code;
  }
  NativeTaskHandle without_scope = begin_native_task_record(std::nullopt, "lesson_authoring", kKey);
  EXPECT_EQ(without_scope.record(), nullptr);
}

TEST_F(NativeTaskRecords, CheckpointsCompareWithTheRequestBaseline) {
  NativeTaskHandle handle = begin_native_task_record(scope_, "knowledge_extraction", kKey);
  ScopedNativeTaskSlot slot(handle.record());
  record_native_checkpoint(snapshot(1, 0, 5));  // no current request yet: kept, not written
  const std::string first = attach("knowledge_extraction");
  record_native_checkpoint(snapshot(3, 0, 4, 2, 1));
  record_native_checkpoint(snapshot(0, 2, 6, 3, 4));
  // Both compare with the baseline taken when the request attached (1, 0, 5).
  EXPECT_EQ(payload(first, "$.nativeCheckpoint.gain"),
            R"({"acceptedUnitsDelta":-1,"rejectedProposalsDelta":2,"unaccountedSourcesDelta":1,)"
            R"("unresolvedRegionsDelta":null,"deferredAnnotationsDelta":null,"hasNativeProgress":false,)"
            R"("hasNativeRegression":true})");

  const std::string second = attach("knowledge_extraction");
  record_native_checkpoint(snapshot(0, 1, 6, 1, 2));
  EXPECT_EQ(payload(second, "$.nativeCheckpoint"),
            R"({"schemaVersion":1,"before":{"acceptedUnits":0,"rejectedProposals":2,"unaccountedSources":6,)"
            R"("unresolvedRegions":3,"protocolComplete":false,"rejectionRules":{},"deferredAnnotations":{"count":4,)"
            R"("rules":{"a":2,"b":1}}},"after":{"acceptedUnits":0,"rejectedProposals":1,"unaccountedSources":6,)"
            R"("unresolvedRegions":1,"protocolComplete":false,"rejectionRules":{},"deferredAnnotations":{"count":2,)"
            R"("rules":{"a":2,"b":1}}},"gain":{"acceptedUnitsDelta":0,"rejectedProposalsDelta":-1,)"
            R"("unaccountedSourcesDelta":0,"unresolvedRegionsDelta":-2,"deferredAnnotationsDelta":-2,)"
            R"("hasNativeProgress":true,"hasNativeRegression":false}})");
  record_native_task_result(handle, nullptr);
  EXPECT_EQ(payload(second, "$.nativeTask.lastCheckpoint.acceptedUnits"), "0");
  EXPECT_EQ(payload(first, "$.nativeTask.state"), "continued");
}

TEST_F(NativeTaskRecords, AdmissionCountsAreFlooredAndOnlyForFlashcards) {
  NativeTaskHandle handle = begin_native_task_record(scope_, "flashcard_authoring", kKey);
  ScopedNativeTaskSlot slot(handle.record());
  const std::string id = attach("flashcard_authoring");
  CandidateAdmissionSummary summary;
  summary.declared_candidates = 1;
  summary.admitted_candidates = 2;
  summary.rejections = {json::parse(R"({"candidateIndex":0,"rule":"r","errorCode":"e","retryable":false})").value()};
  summary.failure_boundary = "selection";
  record_candidate_admission(summary, 5, nullptr);
  EXPECT_EQ(payload(id, "$.nativeAdmission"),
            R"({"schemaVersion":1,"state":"returned","declaredCandidates":1,"examinedCandidates":3,)"
            R"("admittedCandidates":2,"selectedCandidates":5,"unselectedAdmittedCandidates":0,"unexaminedCandidates":0,)"
            R"("rejectedCandidates":1,"rejections":[{"candidateIndex":0,"rule":"r","errorCode":"e","retryable":false}],)"
            R"("failureBoundary":null,"errorCode":null,"persistence":"not_observed"})");
  const CommandError failure("All-Rejected", "none");
  summary.declared_candidates.reset();
  record_candidate_admission(summary, 5, &failure);
  EXPECT_EQ(payload(id, "$.nativeAdmission.selectedCandidates"), "");
  EXPECT_EQ(payload(id, "$.nativeAdmission.failureBoundary"), "selection");
  EXPECT_EQ(payload(id, "$.nativeAdmission.errorCode"), "unclassified_native_error");

  NativeTaskHandle guide = begin_native_task_record(scope_, "guide_authoring", kKey);
  ScopedNativeTaskSlot guide_slot(guide.record());
  const std::string guide_id = attach("guide_authoring");
  record_candidate_admission(summary, 1, nullptr);
  EXPECT_EQ(payload(guide_id, "$.nativeAdmission"), "");
}

TEST_F(NativeTaskRecords, AuthoringWrapperRecordsReturnedFailedAndInterrupted) {
  std::string returned_id;
  auto returned = record_native_authoring_outcome<int>(
      scope_, NativeAuthoringKind::Lecture, kKey,
      [&]() -> Result<int> {
        returned_id = attach("lecture_authoring");
        return 3;
      },
      [](const int& value) { return static_cast<std::uint64_t>(value); });
  EXPECT_EQ(returned, 3);
  EXPECT_EQ(payload(returned_id, "$.nativeAuthoring"),
            R"({"schemaVersion":1,"state":"returned","itemKind":"lecture_scripts","returnedItems":3,"persistence":"not_observed"})");
  EXPECT_EQ(payload(returned_id, "$.nativeTask.state"), "returned");
  EXPECT_EQ(current_native_task_record(), nullptr);

  std::string failed_id;
  auto failed = record_native_authoring_outcome<int>(
      scope_, NativeAuthoringKind::Podcast, kKey,
      [&]() -> Result<int> {
        failed_id = attach("podcast_authoring");
        return fail("podcast_failed", "no");
      },
      [](const int&) { return std::uint64_t{1}; });
  EXPECT_EQ(failed.error().code, "podcast_failed");
  EXPECT_EQ(payload(failed_id, "$.nativeAuthoring.returnedItems"), "");
  EXPECT_EQ(payload(failed_id, "$.nativeTask.errorCode"), "podcast_failed");

  std::string dropped_id;
  EXPECT_THROW(static_cast<void>(record_native_authoring_outcome<int>(
                   scope_, NativeAuthoringKind::Lesson, kKey,
                   [&]() -> Result<int> {
                     dropped_id = attach("lesson_authoring");
                     throw std::runtime_error("abandoned");
                   },
                   [](const int&) { return std::uint64_t{1}; })),
               std::runtime_error);
  EXPECT_EQ(payload(dropped_id, "$.nativeTask"),
            R"({"schemaVersion":1,"state":"interrupted","errorCode":"native_task_interrupted","lastCheckpoint":null})");
  EXPECT_EQ(current_native_task_record(), nullptr);
}

}  // namespace
}  // namespace tamrel::ai
