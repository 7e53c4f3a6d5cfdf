// Generation operations: the one-running rule per target, identifier checks before any database
// work, the outcome record and its error codes, closing once (finish, release or sweep, whichever
// comes first), best-effort writes that log instead of failing, the start-up sweep, and the
// document-task starter that opens an operation on a task's first use of the ledger.
#include "ai/generation/generation_operation.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>

#include "ai/generation/ledger_startup/generation_ledger_startup.h"
#include "diagnostic_log_capture.h"
#include "ledger_test_library.h"
#include "task_cancellation/document_task_runner.h"

namespace tamrel::ai {
namespace {

using testing::kLedgerNow;

const std::string kDocument = "d0c00000000000000000000000000001";
const std::string kCollection = "c0110000000000000000000000000001";

class GenerationOperations : public testing::LedgerTest {
 protected:
  Result<GenerationOperation> start_for_document(const std::string& document) {
    return start_generation_operation(library_, std::nullopt, document, std::nullopt, "document_generation");
  }
  std::string operation_row(const std::string& id) {
    return row("SELECT state, coalesce(finished_at,'-'), coalesce(outcome_json,'NULL') FROM generation_operations "
               "WHERE id='" + id + "'");
  }
  std::size_t operation_count() { return rows("SELECT id FROM generation_operations").size(); }
};

TEST_F(GenerationOperations, FinishingWritesTheOutcomeRecordOnce) {
  add_document(kDocument);
  tamrel::testing::DiagnosticLogCapture log;
  auto operation = start_for_document(kDocument);
  ASSERT_TRUE(operation) << operation.error().message;
  EXPECT_EQ(operation->id().size(), 32u);
  EXPECT_EQ(row("SELECT purpose, document_id, collection_id IS NULL, started_at, state FROM generation_operations"),
            fmt::format("document_generation|{}|1|{}|running", kDocument, kLedgerNow));

  clock_.set(kLedgerNow + 5);
  finish_generation_operation(*operation, Result<int>(7));
  clock_.set(kLedgerNow + 9);
  finish_generation_operation(*operation, Result<int>(fail("later_failure", "ignored")));
  EXPECT_EQ(operation_row(operation->id()),
            fmt::format("complete|{}|{}", kLedgerNow + 5,
                        R"({"schemaVersion":1,"state":"complete","errorCode":null,"resultObserved":true,)"
                        R"("artifactPublication":"not_observed"})"));
  const auto finished = log.events("generation_operation_finished");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(json::write(*finished[0].find("fields")),
            fmt::format(R"({{"operation":"{}","state":"complete","errorCode":null}})", operation->id()));
}

TEST_F(GenerationOperations, FailureCodesAreKeptOnlyInTheLedgerShape) {
  struct Case {
    std::string code;
    std::string stored;
  };
  const std::string eighty(80, 'a');
  const Case cases[] = {
      {"ai_request_canceled", "ai_request_canceled"},
      {"Bad-Code", "unclassified_native_error"},
      {"bad-code", "unclassified_native_error"},
      {"", "unclassified_native_error"},
      {eighty + "a", "unclassified_native_error"},
      {eighty, eighty},
  };
  for (const Case& c : cases) {
    auto operation = start_generation_operation(library_, std::nullopt, std::nullopt, std::nullopt, "semantic_search");
    ASSERT_TRUE(operation);
    const CommandError failure(c.code, "failed");
    finish_generation_operation(*operation, &failure);
    EXPECT_EQ(row("SELECT state, json_extract(outcome_json,'$.errorCode') FROM generation_operations WHERE id='" +
                  operation->id() + "'"),
              "failed|" + c.stored)
        << c.code;
  }
}

TEST_F(GenerationOperations, OneRunningOperationPerDocumentOrCollection) {
  add_document(kDocument);
  auto first = start_for_document(kDocument);
  ASSERT_TRUE(first);
  auto second = start_for_document(kDocument);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, "generation_already_running");
  EXPECT_EQ(operation_count(), 1u);

  // Untargeted work always passes; other targets are independent.
  EXPECT_TRUE(start_generation_operation(library_, std::nullopt, std::nullopt, std::nullopt, "semantic_search"));
  auto collection = start_generation_operation(library_, std::nullopt, std::nullopt, kCollection, "collection_synthesis");
  ASSERT_TRUE(collection);
  auto collection_again =
      start_generation_operation(library_, std::nullopt, std::nullopt, kCollection, "collection_synthesis");
  ASSERT_FALSE(collection_again);
  EXPECT_EQ(collection_again.error().code, "generation_already_running");

  finish_generation_operation(*first, Result<int>(1));
  EXPECT_TRUE(start_for_document(kDocument)) << "a finished operation frees its document";
}

TEST_F(GenerationOperations, MalformedStartsAreRefusedBeforeAnyWrite) {
  add_document(kDocument);
  const std::string upper = "ABCDEF0123456789ABCDEF0123456789";
  auto kept = start_generation_operation(library_, upper, std::nullopt, std::nullopt, "lecture_authoring");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->id(), upper);
  finish_generation_operation(*kept, Result<int>(1));
  const std::size_t before = operation_count();

  struct Case {
    const char* name;
    std::optional<std::string> operation, document, collection;
    std::string purpose;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"31-character id", std::string(31, 'a'), std::nullopt, std::nullopt, "p", "invalid_identifier",
       "The generation operation identifier is invalid."},
      {"33-character id", std::string(33, 'a'), std::nullopt, std::nullopt, "p", "invalid_identifier",
       "The generation operation identifier is invalid."},
      {"id with g", "g" + std::string(31, 'a'), std::nullopt, std::nullopt, "p", "invalid_identifier",
       "The generation operation identifier is invalid."},
      {"bad target", std::nullopt, std::string(31, 'a'), std::nullopt, "p", "invalid_identifier",
       "The generation target identifier is invalid."},
      {"both targets", std::nullopt, kDocument, kCollection, "p", "database_error", nullptr},
      {"81-character purpose", std::nullopt, std::nullopt, std::nullopt, std::string(81, 'p'), "database_error",
       nullptr},
  };
  for (const Case& c : cases) {
    auto started = start_generation_operation(library_, c.operation, c.document, c.collection, c.purpose);
    ASSERT_FALSE(started) << c.name;
    EXPECT_EQ(started.error().code, c.code) << c.name;
    if (c.message != nullptr) {
      EXPECT_EQ(started.error().message, c.message) << c.name;
    }
  }
  EXPECT_EQ(operation_count(), before);
}

TEST_F(GenerationOperations, ReleasedUnfinishedEndsInterruptedWithoutOutcome) {
  add_document(kDocument);
  std::string id;
  {
    auto operation = start_for_document(kDocument);
    ASSERT_TRUE(operation);
    id = operation->id();
    GenerationOperation moved = std::move(*operation);  // the moved-from handle closes nothing
    clock_.set(kLedgerNow + 3);
  }
  EXPECT_EQ(operation_row(id), fmt::format("interrupted|{}|NULL", kLedgerNow + 3));
  EXPECT_TRUE(start_for_document(kDocument)) << "a released operation frees its document";
}

TEST_F(GenerationOperations, FailedFinishingWriteIsLoggedAndLeavesTheRowRunning) {
  auto operation = start_generation_operation(library_, std::nullopt, std::nullopt, std::nullopt, "semantic_search");
  ASSERT_TRUE(operation);
  tamrel::testing::DiagnosticLogCapture log;
  clock_.fail_with("clock broke");
  finish_generation_operation(*operation, Result<int>(1));
  clock_.succeed();
  const auto incomplete = log.events("generation_accounting_incomplete");
  ASSERT_EQ(incomplete.size(), 1u);
  EXPECT_EQ(json::write(*incomplete[0].find("fields")), R"({"code":"invalid_system_clock"})");
  EXPECT_EQ(log.events("generation_operation_finished").size(), 1u);
  EXPECT_EQ(operation_row(operation->id()), "running|-|NULL");
}

TEST_F(GenerationOperations, StartUpSweepClosesEverythingLeftOpen) {
  add_document(kDocument);
  auto crashed = start_for_document(kDocument);
  ASSERT_TRUE(crashed);
  const std::string id = crashed->hand_over().operation_id;  // as if the process had died
  const std::string key(64, 'a');
  run_sql(fmt::format(
      "INSERT INTO generation_requests (id,operation_id,stage,request_key,attempt,provider,model,status,started_at,"
      "finished_at,payload_bytes_json,max_output_tokens,error_code) VALUES "
      "('{0}1','{1}','s','{2}',1,'p','m','started',1,NULL,'{{\"nativeTask\":{{\"schemaVersion\":1,\"state\":\"running\"}}}}',0,NULL),"
      "('{0}2','{1}','s','{2}',2,'p','m','response',1,5,'{{\"nativeTask\":{{\"state\":\"complete\"}}}}',0,NULL),"
      "('{0}3','{1}','s','{2}',3,'p','m','started',1,NULL,'{{}}',0,'kept')",
      std::string(31, 'e'), id, key));
  clock_.set(kLedgerNow + 100);
  ASSERT_TRUE(reconcile_interrupted_generation_work(library_));
  const std::int64_t t = kLedgerNow + 100;
  EXPECT_EQ(operation_row(id),
            fmt::format("interrupted|{}|{}", t,
                        R"({"schemaVersion":1,"state":"interrupted","errorCode":"native_process_interrupted",)"
                        R"("resultObserved":false,"artifactPublication":"not_observed"})"));
  EXPECT_EQ(rows("SELECT status, finished_at, coalesce(error_code,'-'), payload_bytes_json FROM generation_requests "
                 "ORDER BY id"),
            (std::vector<std::string>{
                fmt::format(R"(interrupted|{0}|-|{{"nativeTask":{{"schemaVersion":1,"state":"interrupted",)"
                            R"("errorCode":"native_process_interrupted","reconciledAt":{0}}}}})",
                            t),
                R"(response|5|-|{"nativeTask":{"state":"complete"}})",
                fmt::format("interrupted|{}|kept|{{}}", t)}));

  // Finishing after the sweep changes nothing but still logs.
  tamrel::testing::DiagnosticLogCapture log;
  GenerationOperation late(GenerationScope{.operation_id = id, .database = library_});
  finish_generation_operation(late, Result<int>(1));
  EXPECT_EQ(row("SELECT state FROM generation_operations WHERE id='" + id + "'"), "interrupted");
  EXPECT_EQ(log.events("generation_operation_finished").size(), 1u);
}

TEST_F(GenerationOperations, FailedSweepRollsBackWhole) {
  auto operation = start_generation_operation(library_, std::nullopt, std::nullopt, std::nullopt, "semantic_search");
  ASSERT_TRUE(operation);
  clock_.fail_with("no clock");
  auto swept = reconcile_interrupted_generation_work(library_);
  clock_.succeed();
  ASSERT_FALSE(swept);
  EXPECT_EQ(swept.error().code, "invalid_system_clock");
  EXPECT_EQ(operation_row(operation->id()), "running|-|NULL");
}

TEST_F(GenerationOperations, ReuseEventsAndRequestsGoWithTheirDocument) {
  add_document(kDocument);
  auto operation = start_for_document(kDocument);
  ASSERT_TRUE(operation);
  ASSERT_TRUE(insert_generation_reuse_event(library_, operation->id(), "guide_authoring", std::string(64, 'c')));
  EXPECT_EQ(row("SELECT operation_id, stage, created_at FROM generation_reuse_events"),
            fmt::format("{}|guide_authoring|{}", operation->id(), kLedgerNow));
  EXPECT_FALSE(insert_generation_reuse_event(library_, operation->id(), "guide_authoring", "short"));
  run_sql("PRAGMA foreign_keys = ON; DELETE FROM documents WHERE id='" + kDocument + "'");
  EXPECT_TRUE(rows("SELECT id FROM generation_reuse_events").empty());
  EXPECT_EQ(operation_count(), 0u);
}

TEST_F(GenerationOperations, DocumentTaskAccountingOpensADocumentGenerationOperation) {
  add_document(kDocument);
  install_document_generation_operation_starter(library_);
  std::string operation_id;
  auto task = run_registered_document_task(kDocument, [&]() -> Result<int> {
    auto owner = current_document_generation_accounting();
    if (!owner) return std::unexpected(owner.error());
    if (!*owner) return fail("no_owner", "no owner");
    operation_id = (*owner)->operation_id;
    EXPECT_EQ(row("SELECT purpose, state, document_id FROM generation_operations WHERE id='" + operation_id + "'"),
              "document_generation|running|" + kDocument);
    return 1;
  });
  auto answered = task();
  ASSERT_TRUE(answered) << answered.error().code;
  EXPECT_EQ(row("SELECT state FROM generation_operations WHERE id='" + operation_id + "'"), "complete");
  install_generation_operation_starter(nullptr);
}

}  // namespace
}  // namespace tamrel::ai
