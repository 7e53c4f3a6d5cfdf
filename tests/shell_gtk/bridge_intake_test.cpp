// The bridge's intake: messages are read off the posting thread, in order, with a bounded queue
// and a bounded number of JSON values per message.
#include "shell_gtk/bridge_intake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/child_memory.h"

namespace tamrel {
namespace {

using namespace std::chrono_literals;

// Handlers whose commands wait until the test opens the gate, recording what reached them.
struct GatedBridge {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool entered = false;  // a command is waiting at the gate
  std::vector<std::string> invoked;
  std::vector<std::string> answers;

  BridgeEndpoint endpoint() {
    return BridgeEndpoint(BridgeEndpoint::Handlers{
        .invoke = [this](Invocation invocation) {
          std::unique_lock lock(mutex);
          entered = true;
          changed.notify_all();
          changed.wait(lock, [&] { return open; });
          invoked.push_back(invocation.command);
          lock.unlock();
          invocation.responder.resolve_json("true");
        },
        .call_shell_operation = [](const ShellCaller&, std::string_view, std::string_view,
                                   const json::Value&) -> ShellOperationResult { return json::Value(true); },
        .run_shell_operation = [](std::function<void()> task) {
          task();
          return true;
        },
    });
  }

  BridgeReply reply() {
    return [this](std::string answer) {
      std::lock_guard lock(mutex);
      answers.push_back(std::move(answer));
      changed.notify_all();
    };
  }

  void open_gate() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }

  bool wait_for_answers(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return answers.size() >= count; });
  }
};

ShellCaller local_caller() { return ShellCaller{"main", "main", ContentOrigin::local()}; }

std::string invoke_message(std::string_view command) {
  return R"({"kind":"invoke","cmd":")" + std::string(command) + R"("})";
}

TEST(Hardening, ALargeBridgeMessageIsReadOffThePostingThreadWithBoundedValues) {
  // 64 MiB of [0,0,...]: 32 million values, refused once the value budget is spent.
  std::string zeros = "[";
  zeros.reserve(kLargestBridgeMessageBytes);
  while (zeros.size() + 3 < kLargestBridgeMessageBytes) zeros += "0,";
  zeros += "0]";

  const testing::ChildOutcome outcome = testing::run_in_child([&] {
    GatedBridge bridge;
    const BridgeEndpoint endpoint = bridge.endpoint();
    BridgeIntake intake(endpoint);
    const auto before = std::chrono::steady_clock::now();
    intake.post(local_caller(), std::move(zeros), bridge.reply());
    const bool returned_at_once = std::chrono::steady_clock::now() - before < 100ms;
    bridge.wait_for_answers(1);
    std::lock_guard lock(bridge.mutex);
    return std::to_string(returned_at_once) + "\n" + (bridge.answers.empty() ? "" : bridge.answers[0]);
  });
  const auto newline = outcome.answer.find('\n');
  ASSERT_NE(newline, std::string::npos) << outcome.answer;
  EXPECT_EQ(outcome.answer.substr(0, newline), "1") << "posting waited for the reading";
  const std::string answer = outcome.answer.substr(newline + 1);
  EXPECT_TRUE(answer.starts_with(R"({"err":"the text holds more values than allowed at line 1 column )")) << answer;
  // The text takes 64 MiB; reading may add only the bounded values.
  EXPECT_LT(outcome.growth_mib, 512U);
}

TEST(ShellBridge, TheIntakeKeepsThePostingOrderAndRefusesWhatItCannotHold) {
  GatedBridge bridge;
  const BridgeEndpoint endpoint = bridge.endpoint();
  BridgeIntake intake(endpoint);
  // The first message holds the reader; the queue then fills, and one more is refused at once.
  intake.post(local_caller(), invoke_message("c0"), bridge.reply());
  {
    std::unique_lock lock(bridge.mutex);
    ASSERT_TRUE(bridge.changed.wait_for(lock, 10s, [&] { return bridge.entered; }));
  }
  for (std::size_t i = 1; i <= kBridgeIntakeCapacity + 1; ++i) {
    intake.post(local_caller(), invoke_message("c" + std::to_string(i)), bridge.reply());
  }
  ASSERT_TRUE(bridge.wait_for_answers(1));
  {
    std::lock_guard lock(bridge.mutex);
    EXPECT_EQ(bridge.answers.front(),
              "{\"err\":" + json::write(json::Value(bridge_rejections::busy())) + "}");
  }
  bridge.open_gate();
  ASSERT_TRUE(bridge.wait_for_answers(kBridgeIntakeCapacity + 2));
  std::lock_guard lock(bridge.mutex);
  ASSERT_EQ(bridge.invoked.size(), kBridgeIntakeCapacity + 1);
  for (std::size_t i = 0; i < bridge.invoked.size(); ++i) EXPECT_EQ(bridge.invoked[i], "c" + std::to_string(i));
}

}  // namespace
}  // namespace tamrel
