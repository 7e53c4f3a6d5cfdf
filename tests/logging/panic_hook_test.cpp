// The terminate hook, in child processes: a panic leaves "panic_captured" as the log's last line
// and then the previous handler runs; the filter and a missing writer change only the first part;
// a panic on the writer thread with its queue full still reaches the previous handler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "logging/diagnostic_log.h"
#include "logging/panic_hook.h"

namespace tamrel {
namespace {

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kPreviousHandlerExit = 70;
constexpr int kTooLateExit = 71;

std::atomic<std::int64_t> panic_raised_at_ms{0};

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Stands in for the handler that was installed before the hook.
[[noreturn]] void previous_terminate_handler() {
  const std::int64_t raised = panic_raised_at_ms.load();
  const bool in_time = raised == 0 || steady_ms() - raised < 2'000;
  std::fputs("previous terminate handler ran\n", stderr);
  std::fflush(stderr);
  std::_Exit(in_time ? kPreviousHandlerExit : kTooLateExit);
}

constexpr int kPanicLine = __LINE__ + 1;
void panic_inside_noexcept() noexcept { panic("an invariant broke"); }

std::string panic_location() { return std::string(__FILE__) + ":" + std::to_string(kPanicLine); }

void prepare_child() {
  std::set_terminate(previous_terminate_handler);
  install_panic_hook();
}

TEST(PanicHook, PanicIsTheLastLogLineThenThePreviousHandlerReports) {
  testing::TemporaryDirectory directory;
  EXPECT_EXIT(
      {
        prepare_child();
        init_diagnostics(directory.path());
        log_app_info("before_panic", "An ordinary line first.");
        panic_inside_noexcept();
      },
      ExitedWithCode(kPreviousHandlerExit), "panic_captured.*\n(.|\n)*previous terminate handler ran");
  const auto lines = testing::read_json_lines(directory.path() / "diagnostics" / "tamrel.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  const json::Value& last = lines.back();
  EXPECT_EQ(*last.find("event"), json::Value("panic_captured"));
  EXPECT_EQ(*last.find("level"), json::Value("error"));
  EXPECT_EQ(*last.find("target"), json::Value("tamrel.app.panic"));
  EXPECT_EQ(*last.find("message"), json::Value("A panic reached the application's panic hook."));
  EXPECT_EQ(json::write(*last.find("fields")),
            json::write(json::Value(json::Object{{"location", panic_location()}})));
}

TEST(PanicHook, FilterOffLogsNothingButThePreviousHandlerStillRuns) {
  testing::TemporaryDirectory directory;
  EXPECT_EXIT(
      {
        prepare_child();
        (void)apply_diagnostic_filter("off");
        init_diagnostics(directory.path());
        panic_inside_noexcept();
      },
      ExitedWithCode(kPreviousHandlerExit),
      AllOf(HasSubstr("previous terminate handler ran"), Not(HasSubstr("panic_captured"))));
  EXPECT_TRUE(testing::read_json_lines(directory.path() / "diagnostics" / "tamrel.jsonl").empty());
}

TEST(PanicHook, WithoutAWriterThePanicIsEchoedAndThePreviousHandlerRuns) {
  EXPECT_EXIT(
      {
        prepare_child();
        panic_raised_at_ms = steady_ms();
        panic_inside_noexcept();
      },
      ExitedWithCode(kPreviousHandlerExit),
      "\"event\":\"panic_captured\".*\"sessionId\":\"uninitialized\".*\n(.|\n)*previous terminate handler ran");
}

TEST(PanicHook, PanicOnTheWriterThreadWithItsQueueFullStillReachesThePreviousHandler) {
  testing::TemporaryDirectory directory;
  EXPECT_EXIT(
      {
        std::atomic<bool> queue_full{false};
        DiagnosticLog::create_process_log({.expiry_time = nullptr, .before_writer_message = [&] {
                                             while (!queue_full.load()) std::this_thread::yield();
                                             panic_raised_at_ms = steady_ms();
                                             panic("the writer broke");
                                           }});
        prepare_child();
        init_diagnostics(directory.path());
        for (std::size_t i = 0; i <= kDiagnosticQueueCapacity + 1; ++i) {
          log_app_info("fill", "Fills the writer queue.");
        }
        queue_full = true;
        for (;;) ::pause();
      },
      ExitedWithCode(kPreviousHandlerExit), "previous terminate handler ran");
}

}  // namespace
}  // namespace tamrel
