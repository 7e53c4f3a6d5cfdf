// The bridge's intake: messages are read off the posting thread, in order, with a bounded queue
// and a bounded number of JSON values per message.
#include "shell_gtk/bridge_intake.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/json.h"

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

std::uint64_t status_kib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key)) return std::stoull(line.substr(key.size()));
  }
  return 0;
}

TEST(Hardening, ALargeBridgeMessageIsReadOffThePostingThreadWithBoundedValues) {
  // 64 MiB of [0,0,...]: 32 million values, refused once the value budget is spent.
  std::string zeros = "[";
  zeros.reserve(kLargestBridgeMessageBytes);
  while (zeros.size() + 3 < kLargestBridgeMessageBytes) zeros += "0,";
  zeros += "0]";

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    ::alarm(60);
    if (FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", reset);
      std::fclose(reset);
    }
    const std::uint64_t start = status_kib("VmRSS:");
    GatedBridge bridge;
    const BridgeEndpoint endpoint = bridge.endpoint();
    std::string answer;
    {
      BridgeIntake intake(endpoint);
      const auto before = std::chrono::steady_clock::now();
      intake.post(local_caller(), std::move(zeros), bridge.reply());
      const auto posting = std::chrono::steady_clock::now() - before;
      bridge.wait_for_answers(1);
      std::lock_guard lock(bridge.mutex);
      answer = std::to_string(posting < 100ms) + "\n" + (bridge.answers.empty() ? "" : bridge.answers[0]);
    }
    const std::uint64_t growth = (status_kib("VmHWM:") - start) / 1024;
    answer = std::to_string(growth) + "\n" + answer;
    [[maybe_unused]] const auto written = ::write(ends[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child died";

  const auto first = text.find('\n');
  const auto second = text.find('\n', first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  const std::uint64_t growth_mib = std::stoull(text.substr(0, first));
  EXPECT_EQ(text.substr(first + 1, second - first - 1), "1") << "posting waited for the reading";
  const std::string answer = text.substr(second + 1);
  EXPECT_TRUE(answer.starts_with(R"({"err":"the text holds more values than allowed at line 1 column )")) << answer;
  // The text itself and its copy take 128 MiB; reading may add only the bounded values.
  EXPECT_LT(growth_mib, 512U);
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
