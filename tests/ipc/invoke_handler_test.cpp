// The invoke handler: the generation check and the session admission come before any lane, in a
// fixed order, and only the two bypass names skip them.
#include <gtest/gtest.h>

#include <string>

#include "command_test_support.h"
#include "ipc/command_error_record.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {
namespace {

using testing::CommandHarness;

constexpr CommandRow kRows[] = {
    {.name = "quick_command"},
    {.name = "get_library_session", .lane = ExecutorLane::controls},
    {.name = "cancel_learning_task", .lane = ExecutorLane::controls},
    {.name = "prepare_library_restore_async",
     .lane = ExecutorLane::controls,
     .kind = CommandKind::asynchronous,
     .own_admission = OwnAdmission::restore_exclusive},
};

const InvokeAnswer kNull{.kind = InvokeAnswerKind::resolved, .body = "null"};
const InvokeAnswer kReached{.kind = InvokeAnswerKind::resolved, .body = "\"reached\""};

void register_arms(CommandArmRegistry& registry) {
  add_synchronous_arm(registry, "quick_command", CommandStatus::implemented, [] { return Result<void>{}; });
  add_synchronous_arm(registry, "cancel_learning_task", CommandStatus::implemented, [] { return Result<void>{}; });
  const auto reached = [](Invocation invocation, CommandHost&) { invocation.responder.resolve_json("\"reached\""); };
  registry.add("get_library_session", CommandKind::synchronous, CommandStatus::implemented, reached);
  registry.add("prepare_library_restore_async", CommandKind::asynchronous, CommandStatus::implemented, reached);
}

TEST(InvokeHandler, LibraryGenerationMustBeAnUnsigned64BitInteger) {
  CommandHarness harness(kRows, register_arms);
  const InvokeAnswer refused = testing::rejection(command_layer_errors::invalid_library_generation());
  for (const char* value : {"-1", "1.0", "1e3", "-0", "18446744073709551616", "\"5\"", "true", "[]", "{}"}) {
    EXPECT_EQ(harness.call("quick_command", std::string(R"({"libraryGeneration":)") + value + "}"), refused)
        << value;
  }
  EXPECT_FALSE(harness.executor().lane_running(ExecutorLane::commands));
  EXPECT_FALSE(harness.executor().lane_running(ExecutorLane::controls));
  EXPECT_EQ(harness.session()->snapshot().in_flight, 0u);

  for (const char* body : {"{}", R"({"libraryGeneration":null})", R"({"libraryGeneration":0})", "[7]", "null",
                           "\"libraryGeneration\"", R"({"other":{"libraryGeneration":"x"}})"}) {
    EXPECT_EQ(harness.call("quick_command", body), kNull) << body;
  }
  // The session's generation is 0, so the largest valid number passes the check and is then
  // refused by the admission, not by the check.
  EXPECT_EQ(testing::code_of(harness.call("quick_command", R"({"libraryGeneration":18446744073709551615})")),
            "library_generation_changed");

  harness.invoke_with_body("bytes", "quick_command", RawBody{"{\"libraryGeneration\":-1}"});
  EXPECT_EQ(harness.answers().wait_for("bytes"), kNull);
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

TEST(InvokeHandler, ARestoreHoldsEveryCallButTheTwoBypassNames) {
  CommandHarness harness(kRows, register_arms);
  auto restore = begin_library_restore_session(harness.session(), 0);
  ASSERT_TRUE(restore.has_value());

  EXPECT_EQ(testing::code_of(harness.call("cancel_learning_task")), "library_restore_in_progress");
  EXPECT_EQ(testing::code_of(harness.call("quick_command", R"({"libraryGeneration":0})")),
            "library_restore_in_progress");
  EXPECT_EQ(testing::code_of(harness.call("no_such_command")), "library_restore_in_progress");
  EXPECT_FALSE(harness.executor().lane_running(ExecutorLane::controls));
  EXPECT_FALSE(harness.executor().lane_running(ExecutorLane::commands));

  EXPECT_EQ(harness.call("get_library_session", R"({"libraryGeneration":"x"})"), kReached);
  EXPECT_EQ(harness.call("prepare_library_restore_async", R"({"libraryGeneration":-1})"), kReached);
  EXPECT_EQ(harness.session()->snapshot().in_flight, 0u);
}

TEST(InvokeHandler, AnUnknownNameIsCheckedAndAdmittedThenAnsweredOnTheCommandsLane) {
  CommandHarness harness(kRows, register_arms);
  EXPECT_EQ(testing::code_of(harness.call("no_such_command", R"({"libraryGeneration":3})")),
            "library_generation_changed");
  EXPECT_EQ(testing::code_of(harness.call("no_such_command", R"({"libraryGeneration":"3"})")),
            "invalid_library_generation");
  EXPECT_FALSE(harness.executor().lane_running(ExecutorLane::commands));

  EXPECT_EQ(harness.call("no_such_command", R"({"libraryGeneration":0})"),
            testing::rejection(command_layer_errors::unknown_command()));
  EXPECT_TRUE(harness.executor().lane_running(ExecutorLane::commands));
  EXPECT_FALSE(harness.executor().lane_running(ExecutorLane::controls));
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

}  // namespace
}  // namespace tamrel
