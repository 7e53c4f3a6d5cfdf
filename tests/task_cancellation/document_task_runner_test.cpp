// Document task runners: the registration is released exactly once however the task ends, the
// document registry refuses a second task, and the generation ledger row records the outcome.
#include "task_cancellation/document_task_runner.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <functional>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "platform/wall_clock.h"
#include "task_cancellation/task_registries.h"
#include "tests/support/release_library.h"

namespace tamrel {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

std::string document_id(int n) { return fmt::format("{:032x}", 0xd0c0000 + n); }

std::uint64_t active_tasks() { return process_learning_task_registry()->counts().value().active; }

bool document_registered(const std::string& id) {
  return document_task_registry().cancel_requested(id).value().has_value();
}

// A fake clock, and a generation ledger: a fresh library in memory, with a starter that opens one
// running `generation_operations` row (and its document) per task that asks for one.
class DocumentTaskRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(active_tasks(), 0u);
    ledger_.emplace(testing::in_memory_release_library());
    previous_starter_ = install_generation_operation_starter([this](std::string_view task_id) {
      const std::string operation = fmt::format("{:032x}", ++operations_started_);
      run_sql(fmt::format("INSERT INTO documents (id, title, original_filename, byte_size, sha256, "
                          "source_relative_path, lifecycle_state, created_at, updated_at) VALUES ('{0}', 'Chapter', "
                          "'chapter.pdf', 1, '{0}{0}', 'documents/{0}.pdf', 'processing', 1, 1); "
                          "INSERT INTO generation_operations "
                          "(id, purpose, document_id, started_at, state) VALUES ('{1}', 'document_generation', "
                          "'{0}', 1, 'running')",
                          task_id, operation));
      return Result<GenerationOperationOwner>(GenerationOperationOwner{operation, *ledger_});
    });
  }
  void TearDown() override {
    install_generation_operation_starter(previous_starter_);
    EXPECT_EQ(active_tasks(), 0u);
  }

  void run_sql(const std::string& sql) {
    auto ran = database::with_connection(*ledger_, [&](sqlite::Connection& connection) -> Result<void> {
      if (auto done = connection.exec_batch(sql); !done) return fail("test_sql", done.error().display_text());
      return {};
    });
    ASSERT_TRUE(ran) << ran.error().message;
  }

  struct Row {
    std::string state;
    std::optional<std::int64_t> finished_at;
    std::optional<std::string> outcome_json;
  };
  Row row(const std::string& operation) {
    Row found;
    auto read = database::with_connection(*ledger_, [&](sqlite::Connection& connection) -> Result<void> {
      auto statement = connection.prepare("SELECT state, finished_at, outcome_json FROM generation_operations WHERE id = ?1");
      if (!statement || !statement->bind_all(operation) || !statement->step_required_row()) return fail("test_sql", "no row");
      found = Row{*statement->read_text(0), *statement->read_optional_int64(1), *statement->read_optional_text(2)};
      return {};
    });
    EXPECT_TRUE(read) << operation;
    return found;
  }

  std::string last_operation() const { return fmt::format("{:032x}", operations_started_); }

  platform::FakeWallClock clock_{kNow};
  platform::ScopedWallClock installed_clock_{clock_};
  std::optional<database::Database> ledger_;
  int operations_started_ = 0;
  GenerationOperationStarter previous_starter_;
};

TEST_F(DocumentTaskRunner, RegistrationIsReleasedExactlyOnceHoweverTheTaskEnds) {
  enum class Ending { success, failure, exception, dropped_before_run, handed_over_and_dropped, handed_over_and_run };
  const std::vector<std::pair<const char*, Ending>> endings = {
      {"success", Ending::success},
      {"failure", Ending::failure},
      {"exception", Ending::exception},
      {"dropped before it ran", Ending::dropped_before_run},
      {"handed over, dropped before it ran", Ending::handed_over_and_dropped},
      {"handed over and run", Ending::handed_over_and_run},
  };
  int n = 0;
  for (const auto& [name, ending] : endings) {
    const std::string id = document_id(++n);
    // A second admission held throughout: a release done twice would take it too.
    auto held = admit_learning_task(AdmissionKind::ordinary);
    ASSERT_TRUE(held);

    std::atomic<bool> job_ran{false};
    std::optional<DocumentTaskScope> seen;
    auto job = [&, ending]() -> Result<int> {
      job_ran = true;
      seen = current_document_task_scope();
      EXPECT_TRUE(document_registered(id)) << name;
      EXPECT_EQ(active_tasks(), 2u) << name;
      if (ending == Ending::failure) return fail("job_failed", "The job failed.");
      if (ending == Ending::exception) throw std::runtime_error("escaped");
      return 7;
    };

    std::optional<CancellationScope> handed_scope;
    if (ending == Ending::handed_over_and_dropped || ending == Ending::handed_over_and_run) {
      auto registration = register_document_generation_task(id);
      ASSERT_TRUE(registration) << name;
      handed_scope = registration->scope().cancellation;
      auto task = run_in_document_task_scope(std::move(*registration), job);
      if (ending == Ending::handed_over_and_run) {
        EXPECT_EQ(task(), 7) << name;
      }
    } else {
      auto task = run_registered_document_task(id, job);
      if (ending == Ending::exception) {
        EXPECT_THROW(static_cast<void>(task()), std::runtime_error) << name;
      } else if (ending == Ending::failure) {
        EXPECT_EQ(task().error().code, "job_failed") << name;
      } else if (ending == Ending::success) {
        EXPECT_EQ(task(), 7) << name;
      }
    }

    const bool should_run = ending != Ending::dropped_before_run && ending != Ending::handed_over_and_dropped;
    EXPECT_EQ(job_ran.load(), should_run) << name;
    EXPECT_EQ(active_tasks(), 1u) << name;
    EXPECT_FALSE(document_registered(id)) << name;
    EXPECT_FALSE(current_document_task_scope().has_value()) << name;
    if (should_run) {
      ASSERT_TRUE(seen.has_value()) << name;
      EXPECT_EQ(seen->task_id, id) << name;
      EXPECT_EQ(seen->progress->status(), "preparing") << name;
      EXPECT_EQ(seen->progress->started_at_ms(), kNow) << name;
      EXPECT_TRUE(seen->cancellation.is_cancelled()) << name;
    }
    if (handed_scope) {
      EXPECT_TRUE(handed_scope->is_cancelled()) << name;
    }
  }
}

TEST_F(DocumentTaskRunner, SecondTaskForARunningDocumentIsRefusedAndTheFirstGoesOn) {
  const std::string id = document_id(100);
  std::latch inside(1);
  std::latch finish(1);
  std::optional<DocumentTaskScope> first_scope;
  auto first = run_registered_document_task(id, [&]() -> Result<std::string> {
    first_scope = current_document_task_scope();
    inside.count_down();
    finish.wait();
    return std::string("first");
  });
  Result<std::string> first_result = std::string();
  std::thread runner([&] { first_result = first(); });
  inside.wait();

  bool second_ran = false;
  auto second = run_registered_document_task(id, [&]() -> Result<std::string> {
    second_ran = true;
    return std::string("second");
  });
  const auto refused = second();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CommandError("document_generation_already_running",
                                          "Flashcard generation is already running for this PDF."));
  EXPECT_FALSE(second_ran);
  EXPECT_FALSE(first_scope->cancellation.is_cancelled());
  EXPECT_TRUE(document_registered(id));
  EXPECT_EQ(active_tasks(), 1u);

  // Cancelling through the registry reaches the running task's scope.
  EXPECT_TRUE(cancel_document_generation_task(id));
  EXPECT_TRUE(first_scope->cancellation.is_cancelled());
  EXPECT_EQ(cancel_document_generation_task(document_id(101)).error().code, "document_generation_not_running");

  finish.count_down();
  runner.join();
  EXPECT_EQ(first_result, "first");
}

TEST_F(DocumentTaskRunner, AfterATaskEndsItsDocumentRegistersAgainAndOldHoldersSeeItCancelled) {
  const std::string id = document_id(200);
  std::optional<CancellationScope> old_scope;
  auto task = run_registered_document_task(id, [&]() -> Result<void> {
    old_scope = current_document_task_scope()->cancellation;
    return {};
  });
  ASSERT_TRUE(task());
  ASSERT_TRUE(old_scope.has_value());
  EXPECT_TRUE(old_scope->is_cancelled());

  auto again = register_document_generation_task(id);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_FALSE(again->scope().cancellation.is_cancelled());
  EXPECT_FALSE(again->scope().cancellation.same_scope(*old_scope));
  again->release();
  EXPECT_FALSE(document_registered(id));
}

TEST_F(DocumentTaskRunner, FailedRegistrationsReturnTheAdmissionAndLeaveTheRegistry) {
  const std::string id = document_id(300);
  clock_.fail_with("no clock");
  auto refused = register_document_generation_task(id);
  clock_.succeed();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CommandError("invalid_system_clock", "no clock"));
  EXPECT_FALSE(document_registered(id));

  auto maintenance = admit_learning_task(AdmissionKind::exclusive);
  ASSERT_TRUE(maintenance);
  EXPECT_EQ(register_document_generation_task(id).error().code, "learning_maintenance_busy");
  maintenance->release();

  const auto poisoned = KeyedScopeRegistry::create();
  poisoned->poison_for_testing();
  EXPECT_EQ(register_document_generation_task(id, *poisoned).error(),
            CommandError("document_task_registry_unavailable",
                         "The document task registry is unavailable. Restart tamrel and try again."));
  EXPECT_EQ(cancel_document_generation_task(id, *poisoned).error().code, "document_task_registry_unavailable");
}

TEST_F(DocumentTaskRunner, OutcomeIsRecordedWhileTheTaskAnswersTheJobsOwnResult) {
  struct Case {
    const char* name;
    std::optional<CommandError> failure;  // none: the job succeeds
    std::string outcome_json;
  };
  const std::string code_81(81, 'a');
  const auto outcome = [](std::string_view state, std::string_view code) {
    return fmt::format(R"({{"schemaVersion":1,"state":"{}","errorCode":{},"resultObserved":true,)"
                       R"("artifactPublication":"not_observed"}})",
                       state, code);
  };
  const std::vector<Case> cases = {
      {"success", std::nullopt, outcome("complete", "null")},
      {"kept code", CommandError("ai_request_canceled", "m"), outcome("failed", R"("ai_request_canceled")")},
      {"80 bytes", CommandError(std::string(80, 'z'), "m"), outcome("failed", "\"" + std::string(80, 'z') + "\"")},
      {"capital and hyphen", CommandError("Bad-Code", "m"), outcome("failed", R"("unclassified_native_error")")},
      {"81 bytes", CommandError(code_81, "m"), outcome("failed", R"("unclassified_native_error")")},
      {"empty", CommandError("", "m"), outcome("failed", R"("unclassified_native_error")")},
  };
  int n = 0;
  for (const Case& c : cases) {
    const testing::DiagnosticLogCapture capture;
    clock_.set(kNow + (++n));
    auto task = run_registered_document_task(document_id(400 + n), [&]() -> Result<int> {
      auto owner = current_document_generation_accounting();
      EXPECT_TRUE(owner && owner->has_value()) << c.name;
      // A second request answers the same owner without opening another row.
      EXPECT_EQ(current_document_generation_accounting().value()->operation_id, (*owner)->operation_id);
      if (c.failure) return std::unexpected(*c.failure);
      return 5;
    });
    const auto result = task();
    if (c.failure) {
      EXPECT_EQ(result.error(), *c.failure) << c.name;
    } else {
      EXPECT_EQ(result, 5) << c.name;
    }
    const Row written = row(last_operation());
    EXPECT_EQ(written.state, c.failure ? "failed" : "complete") << c.name;
    EXPECT_EQ(written.finished_at, kNow + n) << c.name;
    EXPECT_EQ(written.outcome_json, c.outcome_json) << c.name;

    const auto finished = capture.events("generation_operation_finished");
    ASSERT_EQ(finished.size(), 1u) << c.name;
    EXPECT_EQ(*finished[0].find("target"), json::Value("tamrel.ai.generation"));
    const json::Value& fields = *finished[0].find("fields");
    EXPECT_EQ(*fields.find("operation"), json::Value(last_operation()));
    EXPECT_EQ(*fields.find("state"), json::Value(written.state));
    EXPECT_EQ(json::write(*fields.find("errorCode")), json::write(*json::parse(c.outcome_json)->find("errorCode")));
  }
  EXPECT_EQ(operations_started_, static_cast<int>(cases.size()));
}

TEST_F(DocumentTaskRunner, RowsTheJobNeverOpenedOrThatStoppedRunningAreLeftAlone) {
  const testing::DiagnosticLogCapture capture;
  auto without_owner = run_registered_document_task(document_id(500), []() -> Result<int> { return 1; });
  EXPECT_EQ(without_owner(), 1);
  EXPECT_EQ(operations_started_, 0);
  EXPECT_TRUE(capture.events("generation_operation_finished").empty());

  auto interrupted = run_registered_document_task(document_id(501), [&]() -> Result<int> {
    EXPECT_TRUE(current_document_generation_accounting());
    run_sql("UPDATE generation_operations SET state = 'interrupted'");
    return 2;
  });
  EXPECT_EQ(interrupted(), 2);
  const Row untouched = row(last_operation());
  EXPECT_EQ(untouched.state, "interrupted");
  EXPECT_FALSE(untouched.finished_at.has_value());
  EXPECT_FALSE(untouched.outcome_json.has_value());

  // A job that escapes with an exception leaves its row running for the ledger's recovery.
  auto escaping = run_registered_document_task(document_id(502), [&]() -> Result<int> {
    EXPECT_TRUE(current_document_generation_accounting());
    throw std::runtime_error("escaped");
  });
  EXPECT_THROW(static_cast<void>(escaping()), std::runtime_error);
  EXPECT_EQ(row(last_operation()).state, "running");
}

TEST_F(DocumentTaskRunner, FailedLedgerWritesAreLoggedAndChangeNothingElse) {
  struct Case {
    const char* name;
    std::function<void()> break_write;
    std::string_view code;
  };
  const std::vector<Case> cases = {
      {"refused update",
       [&] {
         run_sql("CREATE TRIGGER refuse_update BEFORE UPDATE ON generation_operations "
                 "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
       },
       "database_error"},
      {"clock", [&] { clock_.fail_with("clock gone"); }, "invalid_system_clock"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const testing::DiagnosticLogCapture capture;
    auto task = run_registered_document_task(document_id(600 + (++n)), [&]() -> Result<int> {
      EXPECT_TRUE(current_document_generation_accounting());
      c.break_write();
      return 9;
    });
    EXPECT_EQ(task(), 9) << c.name;
    clock_.succeed();
    run_sql("DROP TRIGGER IF EXISTS refuse_update");
    EXPECT_EQ(row(last_operation()).state, "running") << c.name;
    const auto incomplete = capture.events("generation_accounting_incomplete");
    ASSERT_EQ(incomplete.size(), 1u) << c.name;
    EXPECT_EQ(*incomplete[0].find("level"), json::Value("warn"));
    EXPECT_EQ(*incomplete[0].find("fields")->find("code"), json::Value(c.code)) << c.name;
    EXPECT_EQ(capture.events("generation_operation_finished").size(), 1u) << c.name;
  }
}

TEST_F(DocumentTaskRunner, AccountingOutsideATaskOrWithoutALedger) {
  auto outside = current_document_generation_accounting();
  ASSERT_TRUE(outside);
  EXPECT_FALSE(outside->has_value());
  install_generation_operation_starter(nullptr);
  auto task = run_registered_document_task(document_id(700), []() -> Result<void> {
    auto owner = current_document_generation_accounting();
    if (!owner) return std::unexpected(owner.error());
    return {};
  });
  EXPECT_EQ(task().error().code, "generation_ledger_unavailable");
}

}  // namespace
}  // namespace tamrel
