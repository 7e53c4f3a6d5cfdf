// The recovery policy and its benefit assessment: the budget per root task (two recoveries, one
// per reason, never given back, shared by tasks under one root), the decision records and the
// pending recovery carried into the next request's lineage, the lineage scan over earlier
// contract repairs with its size and row bounds, and the ineffective-repair stop.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "ai/generation/generation_operation.h"
#include "ai/generation/generation_progress.h"
#include "ai/generation/generation_task_context.h"
#include "ai/generation/native_task_record.h"
#include "ai/generation/recovery_benefit.h"
#include "ai/generation/recovery_policy.h"
#include "ai/generation/request_record_opening.h"
#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "logging/diagnostic_filter.h"
#include "ledger_test_library.h"

namespace tamrel::ai {
namespace {

constexpr std::string_view kStage = "knowledge_extraction";
constexpr std::string_view kTrigger = "partial_coverage";
const std::string kFingerprint(64, 'f');

std::string key_of(char c) { return std::string(64, c); }
std::string root_of(char c) { return std::string(kStage) + ":" + key_of(c); }

// A checkpoint snapshot with valid counts; `accepted` varies it.
std::string snapshot_json(int accepted) {
  return fmt::format(R"({{"acceptedUnits":{},"rejectedProposals":1,"unaccountedSources":0,"unresolvedRegions":0,)"
                     R"("protocolComplete":false,"rejectionRules":{{"thin":1}},"deferredAnnotations":{{"count":0,"rules":{{}}}}}})",
                     accepted);
}

class RecoveryLedgerTest : public testing::LedgerTest {
 protected:
  void SetUp() override {
    auto operation = start_generation_operation(library_, std::nullopt, std::nullopt, std::nullopt, "document_generation");
    ASSERT_TRUE(operation);
    scope_ = operation->hand_over();
  }

  void insert_row(const std::string& id, char key, const std::string& payload, std::int64_t finished_at,
                  std::string_view provider = "openai") {
    run_sql(fmt::format(
        "INSERT INTO generation_requests (id,operation_id,stage,request_key,attempt,provider,model,status,started_at,"
        "finished_at,payload_bytes_json,max_output_tokens) VALUES ('{}','{}','{}','{}',1,'{}','m','response',1,{},'{}',0)",
        id, scope_.operation_id, kStage, key_of(key), provider, finished_at, payload));
  }

  static std::string base_payload(char root, const std::string& extra) {
    return fmt::format(R"({{"schemaVersion":1,"requestContractFingerprint":"{}","recoveryScope":{{"version":1,)"
                       R"("rootTaskKey":"{}"}}{}}})",
                       kFingerprint, root_of(root), extra);
  }

  void insert_trigger(const std::string& id = std::string(32, 't')) {
    insert_row(id, 'e', base_payload('e', R"(,"nativeCheckpoint":{"schemaVersion":1,"after":)" + snapshot_json(2) + "}"), 1);
  }

  // An earlier repair under root `root`: predecessor p (same failure as the trigger) and the
  // repair request r continuing it, whose checkpoint went to `after_accepted`.
  void insert_repair(char root, int index, int after_accepted, std::int64_t finished_at,
                     std::size_t pad_previous_to = 0, std::string_view trigger_code = kTrigger) {
    const std::string p = fmt::format("{:0>31}p", index);
    const std::string r = fmt::format("{:0>31}r", index);
    std::string previous = base_payload(root, R"(,"nativeCheckpoint":{"schemaVersion":1,"after":)" + snapshot_json(2) + "}");
    if (pad_previous_to > 0) {
      const std::size_t filler = pad_previous_to - previous.size() - std::string(R"(,"pad":"")").size();
      previous.insert(previous.size() - 1, R"(,"pad":")" + std::string(filler, 'x') + "\"");
      EXPECT_EQ(previous.size(), pad_previous_to);
    }
    insert_row(p, root, previous, finished_at - 1);
    insert_row(r, root,
               base_payload(root, fmt::format(R"(,"nativeLineage":{{"schemaVersion":1,"previousRequestId":"{0}",)"
                                              R"("recovery":{{"schemaVersion":1,"reason":"contract_repair","triggerCode":"{1}",)"
                                              R"("allowed":true,"triggerRequestId":"{0}"}},"linkageIncomplete":false}},)"
                                              R"("nativeTask":{{"schemaVersion":1,"state":"failed"}},)"
                                              R"("nativeCheckpoint":{{"schemaVersion":1,"before":{2},"after":{3}}})",
                                              p, trigger_code, snapshot_json(2), snapshot_json(after_accepted))),
               finished_at);
  }

  std::optional<LineageAssessment> assess() {
    auto assessed = assess_recovery_lineage(library_, scope_.operation_id, std::string(32, 't'), kStage, kTrigger);
    EXPECT_TRUE(assessed);
    return assessed ? *assessed : std::nullopt;
  }

  std::string payload(const std::string& id, std::string_view path) {
    return row(fmt::format("SELECT json_extract(payload_bytes_json,'{}') FROM generation_requests WHERE id='{}'", path, id));
  }

  GenerationScope scope_{.operation_id = "", .database = library_};
};

class RecoveryBenefit : public RecoveryLedgerTest {};
// The policy logs at debug level: admit it for the suite and put the filter back afterwards.
class RecoveryPolicy : public RecoveryLedgerTest {
 protected:
  void SetUp() override {
    RecoveryLedgerTest::SetUp();
    previous_filter_ = current_diagnostic_filter_text();
    ASSERT_TRUE(apply_diagnostic_filter("info,ai.generation.recovery=debug"));
  }
  void TearDown() override { static_cast<void>(apply_diagnostic_filter(previous_filter_)); }
  std::string previous_filter_;
};

TEST_F(RecoveryBenefit, ScanStopsAtProgressOrTheSecondNoGainRoot) {
  struct Case {
    const char* name;
    std::vector<std::pair<char, int>> repairs;  // newest first: (root, accepted after the repair)
    LineageAssessment expected;
  };
  const Case cases[] = {
      {"newest repair made progress", {{'a', 3}, {'b', 2}, {'c', 2}}, {0, true}},
      {"one no-gain root, then progress", {{'a', 2}, {'a', 2}, {'b', 3}}, {1, true}},
      {"two no-gain roots end the scan", {{'a', 2}, {'b', 2}, {'c', 3}}, {2, false}},
      {"own root and other triggers do not count", {{'e', 2}}, {0, false}},
  };
  for (const Case& c : cases) {
    run_sql("DELETE FROM generation_requests");
    insert_trigger();
    int index = 0;
    std::int64_t finished = 1000;
    for (const auto& [root, after] : c.repairs) insert_repair(root, ++index, after, finished--);
    EXPECT_EQ(assess(), c.expected) << c.name;
  }
}

TEST_F(RecoveryBenefit, PayloadsAboveTheReadLimitAreSkipped) {
  insert_trigger();
  insert_repair('a', 1, 2, 100, kRecoveryPayloadReadLimit + 1);
  EXPECT_EQ(assess(), (LineageAssessment{0, false}));
  run_sql("DELETE FROM generation_requests WHERE id LIKE '%1p' OR id LIKE '%1r'");
  insert_repair('a', 1, 2, 100, kRecoveryPayloadReadLimit);
  EXPECT_EQ(assess(), (LineageAssessment{1, false}));
}

TEST_F(RecoveryBenefit, NothingAssessableWithoutTriggerEvidence) {
  EXPECT_EQ(assess(), std::nullopt) << "no trigger row";
  insert_row(std::string(32, 't'), 'e', base_payload('e', ""), 1);
  EXPECT_EQ(assess(), std::nullopt) << "no benefit evidence";
}

TEST_F(RecoveryBenefit, EvidenceAndCheckpointReadersFollowTheirRules) {
  const auto counts = [](std::string_view text) { return read_checkpoint_counts(json::parse(text).value()).has_value(); };
  EXPECT_TRUE(counts(snapshot_json(1)));
  EXPECT_FALSE(counts(R"({"acceptedUnits":1,"rejectedProposals":0,"unaccountedSources":0,"unresolvedRegions":null,)"
                      R"("protocolComplete":false,"rejectionRules":{},"deferredAnnotations":{"count":0,"rules":{}}})"));
  EXPECT_FALSE(counts(R"({"acceptedUnits":1,"rejectedProposals":0,"unaccountedSources":0,"unresolvedRegions":0,)"
                      R"("protocolComplete":false,"rejectionRules":{}})"));
  EXPECT_FALSE(counts(R"({"acceptedUnits":1,"rejectedProposals":2,"unaccountedSources":0,"unresolvedRegions":0,)"
                      R"("protocolComplete":false,"rejectionRules":{"a":1},"deferredAnnotations":{"count":0,"rules":{}}})"));

  const auto cards = [](int declared, bool retryable) {
    std::string rejections;
    for (int i = 0; i < declared; ++i) {
      rejections += fmt::format(R"({}{{"candidateIndex":{},"rule":"r{}","errorCode":"e","retryable":{}}})",
                                i == 0 ? "" : ",", i, i % 2, retryable ? "true" : "false");
    }
    return json::parse(fmt::format(
                           R"({{"nativeAdmission":{{"schemaVersion":1,"state":"failed","declaredCandidates":{0},)"
                           R"("examinedCandidates":{0},"admittedCandidates":0,"selectedCandidates":null,)"
                           R"("unexaminedCandidates":0,"rejectedCandidates":{0},"rejections":[{1}],)"
                           R"("failureBoundary":"all_candidates_rejected","errorCode":"x","persistence":"not_observed"}}}})",
                           declared, rejections))
        .value();
  };
  const auto evidence = read_benefit_evidence(cards(3, true));
  ASSERT_TRUE(evidence);
  EXPECT_EQ(json::write(*evidence), R"({"kind":"cards","failures":[["r0","e"],["r1","e"]]})");
  EXPECT_FALSE(read_benefit_evidence(cards(129, true)));
  EXPECT_FALSE(read_benefit_evidence(cards(2, false)));

  EXPECT_EQ(compare_recovery_progress(json::Value::object(),
                                      json::parse(R"({"nativeAuthoring":{"schemaVersion":1,"state":"returned","returnedItems":1}})").value()),
            ProgressVerdict::Progress);
  EXPECT_EQ(compare_recovery_progress(json::Value::object(), json::Value::object()), ProgressVerdict::Undetermined);
}

TEST_F(RecoveryPolicy, BudgetAllowsTwoReasonsOncePerRoot) {
  tamrel::testing::DiagnosticLogCapture log;
  std::vector<std::string> counted;
  auto previous = install_document_task_recovery_hook([&](std::string_view reason) { counted.emplace_back(reason); });
  const auto apply = [&](RecoveryReason reason) {
    return apply_generation_recovery_policy(scope_, kStage, key_of('a'), reason, "timeout");
  };
  EXPECT_TRUE(apply(RecoveryReason::TransientTransport));
  EXPECT_FALSE(apply(RecoveryReason::TransientTransport));
  EXPECT_TRUE(apply(RecoveryReason::OutputCompaction));
  EXPECT_FALSE(apply(RecoveryReason::ProviderCompatibility));
  install_document_task_recovery_hook(previous);
  EXPECT_EQ(counted, (std::vector<std::string>{"transient_transport", "output_compaction"}));
  EXPECT_EQ(log.events("generation_recovery_reserved").size(), 2u);
  EXPECT_EQ(log.events("generation_recovery_budget_exhausted").size(), 2u);

  // Without a scope every recovery is allowed.
  EXPECT_TRUE(apply_recovery_policy_in_scope(std::nullopt, kStage, std::nullopt, RecoveryReason::TransientTransport, "x"));
  EXPECT_TRUE(apply_recovery_policy_in_scope(std::nullopt, kStage, std::nullopt, RecoveryReason::TransientTransport, "x"));
}

TEST_F(RecoveryPolicy, TransientRetryReservesThroughTheTaskContext) {
  EXPECT_TRUE(reserve_transient_recovery("timeout")) << "outside a context the retry is only counted";
  ScopedGenerationTaskContext context(GenerationTaskContext{scope_, std::string(kStage), key_of('a'), "openai"});
  EXPECT_TRUE(reserve_transient_recovery("timeout"));
  EXPECT_FALSE(reserve_transient_recovery("timeout"));
  EXPECT_FALSE(apply_generation_recovery_policy(scope_, kStage, key_of('a'), RecoveryReason::TransientTransport, "x"));
}

TEST_F(RecoveryPolicy, SharedRootsShareOneBudget) {
  const std::vector<std::string> children = {key_of('b'), key_of('c')};
  ASSERT_TRUE(share_recovery_allowance(scope_, kStage, key_of('a'), children));
  EXPECT_TRUE(apply_generation_recovery_policy(scope_, kStage, key_of('b'), RecoveryReason::ContractRepair, "x"));
  EXPECT_FALSE(apply_generation_recovery_policy(scope_, kStage, key_of('c'), RecoveryReason::ContractRepair, "x"));
  EXPECT_TRUE(apply_generation_recovery_policy(scope_, kStage, key_of('a'), RecoveryReason::OutputCompaction, "x"));
  EXPECT_FALSE(apply_generation_recovery_policy(scope_, kStage, key_of('c'), RecoveryReason::TransientTransport, "x"));
  // A task that already used the policy cannot be moved under another root.
  const std::vector<std::string> used = {key_of('b')};
  auto refused = share_recovery_allowance(scope_, kStage, key_of('d'), used);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "generation_recovery_scope_invalid");
  const std::vector<std::string> malformed = {"short"};
  EXPECT_FALSE(share_recovery_allowance(scope_, kStage, key_of('e'), malformed));
}

TEST_F(RecoveryPolicy, DecisionsAreRecordedAndTheAllowedOneTravelsIntoTheLineage) {
  NativeTaskHandle task = begin_native_task_record(scope_, kStage, key_of('a'));
  ScopedNativeTaskSlot slot(task.record());
  auto first = begin_generation_request(scope_, kStage, json::Value::object(), key_of('a'), "openai");
  ASSERT_TRUE(first);
  first->mark_finished();
  EXPECT_TRUE(apply_generation_recovery_policy(scope_, kStage, key_of('a'), RecoveryReason::TransientTransport, "Bad-Code"));
  EXPECT_FALSE(apply_generation_recovery_policy(scope_, kStage, key_of('a'), RecoveryReason::TransientTransport, "again"));
  const std::string allowed = fmt::format(R"({{"schemaVersion":1,"reason":"transient_transport",)"
                                          R"("triggerCode":"unclassified_native_error","allowed":true,"triggerRequestId":"{}"}})",
                                          first->request_id());
  EXPECT_EQ(payload(first->request_id(), "$.nativeRecoveryDecisions.transient_transport_allowed"), allowed);
  EXPECT_EQ(payload(first->request_id(), "$.nativeRecoveryDecisions.transient_transport_denied.triggerCode"), "again");

  auto second = begin_generation_request(scope_, kStage, json::Value::object(), key_of('a'), "openai");
  ASSERT_TRUE(second);
  second->mark_finished();
  EXPECT_EQ(payload(second->request_id(), "$.nativeLineage.recovery"), allowed);
  EXPECT_FALSE((*task.record()->state.lock())->pending_recovery.has_value());
}

TEST_F(RecoveryPolicy, PoisonedBudgetDeniesWithoutReserving) {
  NativeTaskHandle task = begin_native_task_record(scope_, kStage, key_of('a'));
  ScopedNativeTaskSlot slot(task.record());
  scope_.recovery_budget->poison_for_testing();
  bool allowed = true;
  EXPECT_NO_THROW(allowed = apply_generation_recovery_policy(scope_, kStage, key_of('a'),
                                                             RecoveryReason::TransientTransport, "timeout"));
  EXPECT_FALSE(allowed);
  EXPECT_FALSE((*task.record()->state.lock())->pending_recovery.has_value());
  EXPECT_TRUE(rows("SELECT id FROM generation_requests").empty());
}

TEST_F(RecoveryPolicy, IneffectiveContractRepairIsStoppedWithoutSpendingTheBudget) {
  insert_trigger();
  insert_repair('a', 1, 2, 100);
  insert_repair('b', 2, 2, 90);
  NativeTaskHandle task = begin_native_task_record(scope_, kStage, key_of('e'));
  ScopedNativeTaskSlot slot(task.record());
  (*task.record()->state.lock())->current_request_id = std::string(32, 't');
  tamrel::testing::DiagnosticLogCapture log;
  EXPECT_FALSE(apply_generation_recovery_policy(scope_, kStage, key_of('e'), RecoveryReason::ContractRepair, kTrigger));
  EXPECT_EQ(log.events("generation_recovery_ineffective").size(), 1u);
  EXPECT_EQ(payload(std::string(32, 't'), "$.nativeRecoveryPolicy"),
            R"({"schemaVersion":1,"decision":"stop_same_strategy","reason":"observed_native_progress",)"
            R"("noGainSiblingRoots":2,"recentProgressObserved":false,"requiredNoGainRoots":2,"inspectionLimit":256,)"
            R"("quality":"not_measured"})");
  EXPECT_TRUE(apply_generation_recovery_policy(scope_, kStage, key_of('e'), RecoveryReason::OutputCompaction, kTrigger));
  EXPECT_TRUE(apply_generation_recovery_policy(scope_, kStage, key_of('e'), RecoveryReason::TransientTransport, kTrigger));
}

}  // namespace
}  // namespace tamrel::ai
