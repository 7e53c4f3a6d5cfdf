// The executor lanes: bounded queues that refuse instead of waiting, lanes created by their first
// call and failed for good when their worker cannot start, panic capture on the worker, and the
// worker's debug record.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "command_test_support.h"
#include "diagnostic_log_capture.h"
#include "ipc/command_error_record.h"
#include "ipc/dispatch/command_arms.h"
#include "logging/diagnostic_filter.h"

namespace tamrel {
namespace {

using testing::CommandHarness;
using testing::Gate;

constexpr CommandRow kRows[] = {
    {.name = "hold_control", .lane = ExecutorLane::controls},
    {.name = "quick_control", .lane = ExecutorLane::controls},
    {.name = "hold_command"},
    {.name = "quick_command"},
    {.name = "answer_then_throw"},
    {.name = "throw_before_answer"},
    {.name = "throw_in_task", .kind = CommandKind::asynchronous, .own_admission = OwnAdmission::ordinary},
    {.name = "finish_in_task", .kind = CommandKind::asynchronous, .own_admission = OwnAdmission::ordinary},
    {.name = "throw_in_blocking_work"},
};

struct LaneArms {
  Gate control_gate;
  Gate command_gate;
};

void register_lane_arms(CommandArmRegistry& registry, LaneArms& arms) {
  const auto ok = [] { return Result<void>{}; };
  add_synchronous_arm(registry, "hold_control", CommandStatus::implemented, [&arms] {
    arms.control_gate.pass();
    return Result<void>{};
  });
  add_synchronous_arm(registry, "quick_control", CommandStatus::implemented, ok);
  add_synchronous_arm(registry, "hold_command", CommandStatus::implemented, [&arms] {
    arms.command_gate.pass();
    return Result<void>{};
  });
  add_synchronous_arm(registry, "quick_command", CommandStatus::implemented, ok);
  registry.add("answer_then_throw", CommandKind::synchronous, CommandStatus::implemented,
               [](Invocation invocation, CommandHost&) {
                 invocation.responder.resolve_json("\"first\"");
                 throw std::runtime_error("after the answer");
               });
  registry.add("throw_before_answer", CommandKind::synchronous, CommandStatus::implemented,
               [](Invocation, CommandHost&) { throw std::runtime_error("before any answer"); });
  add_asynchronous_arm<NoInput>(registry, "throw_in_task", CommandStatus::implemented,
                                []() -> Result<void> { throw std::runtime_error("inside the task"); });
  add_asynchronous_arm<NoInput>(registry, "finish_in_task", CommandStatus::implemented, ok);
  registry.add("throw_in_blocking_work", CommandKind::synchronous, CommandStatus::implemented,
               [](Invocation invocation, CommandHost& host) {
                 run_guarded_blocking_work(host, invocation.responder,
                                           [](Responder&) { throw std::runtime_error("inside blocking work"); });
               });
}

const InvokeAnswer kNull{.kind = InvokeAnswerKind::resolved, .body = "null"};

// Fills a lane whose worker is held: `held` waits in the arm, then `capacity` calls in the queue.
// The next call on that lane is refused while the other lane still takes calls.
void expect_full_lane_refuses_while_other_lane_works(std::string_view hold, std::string_view quick_same,
                                                     std::string_view quick_other, std::size_t capacity,
                                                     Gate LaneArms::*gate) {
  LaneArms arms;
  CommandHarness harness(kRows, [&](CommandArmRegistry& registry) { register_lane_arms(registry, arms); });
  harness.invoke("held", std::string(hold));
  (arms.*gate).wait_for_holders(1);
  for (std::size_t i = 0; i < capacity; ++i) harness.invoke("queued-" + std::to_string(i), std::string(quick_same));
  EXPECT_EQ(harness.call(std::string(quick_same)), testing::rejection(command_layer_errors::queue_full()));
  EXPECT_EQ(harness.call(std::string(quick_other)), kNull);
  EXPECT_EQ(harness.in_flight_after_settling(capacity + 1), capacity + 1);

  (arms.*gate).open();
  EXPECT_EQ(harness.answers().wait_for("held"), kNull);
  for (std::size_t i = 0; i < capacity; ++i) {
    EXPECT_EQ(harness.answers().wait_for("queued-" + std::to_string(i)), kNull);
  }
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

TEST(CommandLanes, AFullControlsQueueRefusesWhileOrdinaryCallsGoOn) {
  expect_full_lane_refuses_while_other_lane_works("hold_control", "quick_control", "quick_command",
                                                  kControlsLaneCapacity, &LaneArms::control_gate);
}

TEST(CommandLanes, AFullCommandsQueueRefusesWhileControlCallsGoOn) {
  expect_full_lane_refuses_while_other_lane_works("hold_command", "quick_command", "quick_control",
                                                  kCommandsLaneCapacity, &LaneArms::command_gate);
}

// Records which lane threads were asked for, refusing the ones named.
struct RecordingStarter {
  std::mutex mutex;
  std::vector<std::string> requested;
  std::string refuse;

  DetachedThreadStarter starter() {
    return [this](const std::string& name, std::function<void()> body) {
      {
        std::lock_guard lock(mutex);
        requested.push_back(name);
      }
      if (name == refuse) return false;
      return start_detached_named_thread(name, std::move(body));
    };
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return requested;
  }
};

TEST(CommandLanes, ALaneStartsWithItsFirstCall) {
  LaneArms arms;
  RecordingStarter starts;
  CommandHarness harness(
      kRows, [&](CommandArmRegistry& registry) { register_lane_arms(registry, arms); },
      NativeCommandExecutorOptions{.start_thread = starts.starter()});
  EXPECT_TRUE(starts.seen().empty());
  EXPECT_EQ(harness.call("quick_control"), kNull);
  EXPECT_EQ(starts.seen(), std::vector<std::string>{"tamrel-native-controls"});
  EXPECT_FALSE(harness.executor().lane_running(ExecutorLane::commands));
  EXPECT_EQ(harness.call("quick_command"), kNull);
  EXPECT_EQ(harness.call("quick_command"), kNull);
  EXPECT_EQ(starts.seen(), (std::vector<std::string>{"tamrel-native-controls", "tamrel-native-commands"}));
}

TEST(CommandLanes, ALaneWhoseWorkerFailedToStartStaysFailed) {
  LaneArms arms;
  RecordingStarter starts;
  starts.refuse = "tamrel-native-commands";
  CommandHarness harness(
      kRows, [&](CommandArmRegistry& registry) { register_lane_arms(registry, arms); },
      NativeCommandExecutorOptions{.start_thread = starts.starter()});
  const InvokeAnswer unavailable = testing::rejection(command_layer_errors::executor_unavailable());
  EXPECT_EQ(harness.call("quick_command"), unavailable);
  EXPECT_EQ(harness.call("quick_command"), unavailable);
  EXPECT_EQ(harness.call("no_such_command"), unavailable);
  EXPECT_EQ(harness.call("quick_control"), kNull);
  EXPECT_EQ(starts.seen(), (std::vector<std::string>{"tamrel-native-commands", "tamrel-native-controls"}));
  EXPECT_FALSE(harness.executor().lane_running(ExecutorLane::commands));
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

// The lane's debug records, with the execution target admitted for the test's length.
class LaneDebugRecords {
 public:
  LaneDebugRecords() { EXPECT_TRUE(apply_diagnostic_filter("info,ipc.execution=debug").has_value()); }
  ~LaneDebugRecords() { (void)apply_diagnostic_filter("info"); }
  // The worker writes its record after the job answered: wait (up to 10 s) for `count` of them.
  std::vector<json::Value> records(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto found = capture_.events("native_dispatch_completed");
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      found = capture_.events("native_dispatch_completed");
    }
    return found;
  }
  std::vector<json::Value> panics() const { return capture_.events("panic_captured"); }

 private:
  testing::DiagnosticLogCapture capture_;
};

TEST(CommandLanes, APanicAfterTheAnswerKeepsTheAnswerAndTheWorker) {
  LaneDebugRecords log;
  LaneArms arms;
  CommandHarness harness(kRows, [&](CommandArmRegistry& registry) { register_lane_arms(registry, arms); });
  EXPECT_EQ(harness.call("answer_then_throw"),
            (InvokeAnswer{.kind = InvokeAnswerKind::resolved, .body = "\"first\""}));
  EXPECT_EQ(harness.call("quick_command"), kNull);
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);

  const auto records = log.records(2);
  ASSERT_EQ(records.size(), 2u);
  const json::Value& fields = *records[0].find("fields");
  ASSERT_TRUE(fields.is_object());
  std::vector<std::string> keys;
  for (const auto& [key, value] : fields.as_object()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"lane", "queueWaitMicros", "executionMicros", "panicked"}));
  EXPECT_EQ(*fields.find("lane"), json::Value("tamrel-native-commands"));
  EXPECT_TRUE(fields.find("queueWaitMicros")->is_integer());
  EXPECT_EQ(*fields.find("panicked"), json::Value(true));
  EXPECT_EQ(*records[1].find("fields")->find("panicked"), json::Value(false));
  EXPECT_EQ(*records[0].find("target"), json::Value("tamrel.ipc.execution"));
  EXPECT_EQ(json::write(records[0]).find("answer_then_throw"), std::string::npos);
  EXPECT_EQ(log.panics().size(), 1u);
}

TEST(CommandLanes, APanicBeforeAnyAnswerIsAnsweredAsAPanic) {
  LaneArms arms;
  CommandHarness harness(kRows, [&](CommandArmRegistry& registry) { register_lane_arms(registry, arms); });
  const InvokeAnswer panicked = testing::rejection(command_layer_errors::panicked());
  EXPECT_EQ(harness.call("throw_before_answer"), panicked);
  EXPECT_EQ(harness.call("throw_in_task"), panicked);
  EXPECT_EQ(harness.call("throw_in_blocking_work"), panicked);
  EXPECT_EQ(harness.call("finish_in_task"), kNull);
  EXPECT_EQ(harness.call("quick_command"), kNull);
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

TEST(CommandLanes, AnAsynchronousCommandWhosePoolCannotStartAThreadIsAnswered) {
  const auto refuse = [](const std::string&, std::function<void()>) { return false; };
  TaskPool refusing(TaskPoolOptions{.thread_name = "test-pool", .start_thread = refuse});
  ManagedStateRegistry states;
  CommandHost host{.states = states,
                   .events = {},
                   .session = LibrarySessionState::create(),
                   .asynchronous_tasks = refusing,
                   .blocking_tasks = refusing};
  const CommandTable table(kRows);
  CommandArmRegistry registry(table);
  LaneArms arms;
  register_lane_arms(registry, arms);
  const CommandDispatcher dispatcher(std::move(registry));
  testing::AnswerBook answers;
  for (const char* name : {"finish_in_task", "throw_in_blocking_work"}) {
    Invocation invocation{name, json::Value::object(), answers.responder_for(name)};
    ASSERT_TRUE(dispatch_native_command(dispatcher, invocation, host));
    const InvokeAnswer answer = answers.wait_for(name);
    EXPECT_EQ(answer, testing::rejection(command_layer_errors::executor_unavailable())) << name;
  }
}

}  // namespace
}  // namespace tamrel
