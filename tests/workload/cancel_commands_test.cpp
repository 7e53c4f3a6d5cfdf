// The two control-lane cancel commands: identifier checks first, then the registry, then (for a
// bundle) the batch's unfinished jobs.
#include "workload/cancel_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wall_clock.h"
#include "tests/support/release_library.h"

namespace tamrel {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr std::string_view kOperation = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kOtherBatch = "fedcba9876543210fedcba9876543210";

// A fresh library whose study_target_artifact_jobs table holds two jobs of the operation's batch
// and two of another.
class CancelCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    database_.emplace(testing::in_memory_release_library());
    run_sql(std::string("INSERT INTO study_target_artifact_jobs (batch_id, artifact_kind, state, created_at, "
                        "updated_at) VALUES ('") +
            std::string(kOperation) + "', 'flashcards', 'pending', 1, 1), ('" + std::string(kOperation) +
            "', 'study_guide', 'running', 1, 2), ('" + std::string(kOtherBatch) +
            "', 'flashcards', 'running', 1, 3), ('" + std::string(kOtherBatch) + "', 'study_guide', 'succeeded', 1, 4)");
  }

  void run_sql(const std::string& sql) {
    auto ran = database::with_connection(*database_, [&](sqlite::Connection& connection) -> Result<void> {
      if (auto done = connection.exec_batch(sql); !done) return fail("test_sql", done.error().display_text());
      return {};
    });
    ASSERT_TRUE(ran) << ran.error().message;
  }

  // Every job as "batch kind state code|message updated completed", in key order.
  std::vector<std::string> jobs() {
    std::vector<std::string> rows;
    auto read = database::with_connection(*database_, [&](sqlite::Connection& connection) -> Result<void> {
      auto statement = connection.prepare(
          "SELECT batch_id || ' ' || artifact_kind || ' ' || state || ' ' || safe_error_code || '|' || "
          "safe_error_message || ' ' || updated_at || ' ' || ifnull(completed_at, '-') FROM study_target_artifact_jobs "
          "ORDER BY batch_id, artifact_kind");
      if (!statement) return fail("test_sql", statement.error().display_text());
      while (*statement->step()) rows.push_back(*statement->read_text(0));
      return {};
    });
    EXPECT_TRUE(read);
    return rows;
  }

  std::optional<database::Database> database_;
  platform::FakeWallClock clock_{kNow};
  platform::ScopedWallClock installed_clock_{clock_};
};

TEST_F(CancelCommands, LearningTaskIdentifiersAreCheckedBeforeTheRegistry) {
  const auto registry = KeyedScopeRegistry::create();
  const CommandError invalid("invalid_identifier", "The learning operation identifier is invalid.");
  for (const std::string& id : {std::string(31, 'a'), std::string(33, 'a'), std::string(31, 'a') + "g",
                                std::string(), std::string(32, ' ')}) {
    EXPECT_EQ(cancel_learning_task(id, *registry).error(), invalid) << id;
  }
  // An unknown operation: nothing to do, and no error.
  EXPECT_TRUE(cancel_learning_task("ABCDEF0123456789ABCDEF0123456789", *registry));
  EXPECT_EQ(registry->size().value(), 0u);

  auto registration = registry->register_scope(std::string(kOperation), CancellationScope());
  ASSERT_TRUE(registration);
  EXPECT_TRUE(cancel_learning_task(kOperation, *registry));
  EXPECT_TRUE(registration->scope().is_cancelled());
  EXPECT_EQ(registry->cancel_requested(kOperation).value(), std::optional<bool>(true));
  EXPECT_TRUE(cancel_learning_task(kOperation, *registry));  // a second cancel is harmless

  registry->poison_for_testing();
  EXPECT_EQ(cancel_learning_task(kOperation, *registry).error(),
            CommandError("learning_task_registry_unavailable",
                         "Learning task state is unavailable. Restart tamrel before trying again."));
  // A malformed identifier is refused before the poisoned registry is reached.
  EXPECT_EQ(cancel_learning_task("g", *registry).error().code, "invalid_identifier");
}

TEST_F(CancelCommands, StudyTargetBundleRefusalsChangeNoJob) {
  const auto before = jobs();
  const auto registry = KeyedScopeRegistry::create();
  EXPECT_EQ(cancel_study_target_bundle(*database_, {std::string(kOperation) + "0"}, *registry).error(),
            CommandError("invalid_identifier", "The study target operation identifier is invalid."));
  EXPECT_EQ(cancel_study_target_bundle(*database_, {std::string(kOperation)}, *registry).error(),
            CommandError("study_target_generation_not_running",
                         "That collection study-material operation is no longer running."));

  auto registration = registry->register_scope(std::string(kOperation), CancellationScope());
  clock_.fail_with("clock gone");
  EXPECT_EQ(cancel_study_target_bundle(*database_, {std::string(kOperation)}, *registry).error(),
            CommandError("invalid_system_clock", "clock gone"));
  clock_.succeed();

  registry->poison_for_testing();
  EXPECT_EQ(cancel_study_target_bundle(*database_, {std::string(kOperation)}, *registry).error(),
            CommandError("study_target_generation_registry_unavailable",
                         "The collection generation registry is unavailable. Restart Tamrel and try again."));
  EXPECT_EQ(jobs(), before);
}

TEST_F(CancelCommands, RunningStudyTargetBundleIsCancelledWithItsUnfinishedJobs) {
  const auto registry = KeyedScopeRegistry::create();
  auto registration = registry->register_scope(std::string(kOperation), CancellationScope());
  ASSERT_TRUE(registration);
  auto input = json::decode_text<CancelStudyTargetBundleInput>(R"({"operationId":"0123456789abcdef0123456789abcdef"})");
  ASSERT_TRUE(input);

  EXPECT_TRUE(cancel_study_target_bundle(*database_, *input, *registry));
  EXPECT_TRUE(registration->scope().is_cancelled());
  const std::string stopped =
      "study_target_generation_canceled|Collection study-material generation was stopped. Completed checkpoints "
      "remain reusable. 1700000000000 1700000000000";
  EXPECT_EQ(jobs(), (std::vector<std::string>{
                        std::string(kOperation) + " flashcards canceled " + stopped,
                        std::string(kOperation) + " study_guide canceled " + stopped,
                        std::string(kOtherBatch) + " flashcards running | 3 -",
                        std::string(kOtherBatch) + " study_guide succeeded | 4 -",
                    }));
  EXPECT_TRUE(json::decode_text<CancelStudyTargetBundleInput>(R"({"operationId":"a","extra":1})")
                  .error()
                  .message()
                  .starts_with("unknown field `extra`, expected `operationId`"));
}

}  // namespace
}  // namespace tamrel
