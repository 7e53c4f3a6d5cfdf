// flush_diagnostic_log as its callers use it: true without a writer, and false within each
// caller's limit when the writer is stalled, also when the request cannot even be queued.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "diagnostic_log_capture.h"
#include "logging/diagnostic_commands.h"
#include "logging/diagnostic_log.h"
#include "writer_gate.h"

namespace tamrel {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryDirectory;

TEST(DiagnosticFlush, AnswersTrueWhenNoWriterWasEverStarted) {
  DiagnosticLog never_initialised;
  EXPECT_TRUE(never_initialised.flush(kPanicFlushLimit));
  EXPECT_EQ(*flush_diagnostics(never_initialised), json::Value(true));

  // A data directory that is a file: the folder cannot be made and no writer starts.
  TemporaryDirectory directory;
  std::ofstream(directory / "file") << "x";
  DiagnosticLog without_folder;
  without_folder.init(directory / "file");
  EXPECT_TRUE(without_folder.flush(kStartupFlushLimit));
  without_folder.shutdown(kExitFlushLimit);
}

TEST(DiagnosticFlush, StalledWriterWithAFullQueueHoldsNoCallerPastItsLimit) {
  testing::WriterGate gate;
  TemporaryDirectory directory;
  DiagnosticLog log({.expiry_time = nullptr, .before_writer_message = gate.hook()});
  log.init(directory.path());
  // Lets the writer go before the log is destroyed, whatever the test's outcome.
  const struct OpenAtEnd {
    testing::WriterGate& gate;
    ~OpenAtEnd() { gate.open(); }
  } open_at_end{gate};
  log.emit(DiagnosticLevel::info, "app", "held", "m", nullptr);
  gate.wait_until_taken(1);
  for (std::size_t i = 0; i <= kDiagnosticQueueCapacity; ++i) log.emit(DiagnosticLevel::info, "app", "fill", "m", nullptr);
  ASSERT_EQ(log.dropped_events(), 1u);  // the queue is full

  const struct {
    const char* caller;
    std::chrono::milliseconds limit;
    std::function<bool()> flush;
  } callers[] = {
      {"flush_diagnostics command", kCommandFlushLimit, [&] { return flush_diagnostics(log)->as_bool(); }},
      {"panic hook", kPanicFlushLimit, [&] { return log.flush(kPanicFlushLimit); }},
      {"start-up", kStartupFlushLimit, [&] { return log.flush(kStartupFlushLimit); }},
      {"run function's exit", kExitFlushLimit,
       [&] {
         log.shutdown(kExitFlushLimit);  // the flush, then the stop request, each bounded
         return false;
       }},
  };
  for (const auto& c : callers) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.flush()) << c.caller;
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, c.limit * 9 / 10) << c.caller;
    EXPECT_LT(waited, c.limit * 2 + 5s) << c.caller;
  }
  gate.open();
  EXPECT_TRUE(log.flush(5s));
}

}  // namespace
}  // namespace tamrel
