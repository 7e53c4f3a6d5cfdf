// log_panic at a boundary that caught an escaping exception: the event names the raise site of a
// panic() and the boundary for anything else, never the message, and one report line follows.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "logging/panic_hook.h"

namespace tamrel {
namespace {

TEST(PanicHook, CaughtPanicIsLoggedAtItsRaiseSiteWithoutItsMessage) {
  testing::DiagnosticLogCapture capture;
  ::testing::internal::CaptureStderr();
  const int raised_line = __LINE__ + 2;
  try {
    panic("the secret invariant text");
  } catch (...) {
    log_panic();
  }
  const std::string report = ::testing::internal::GetCapturedStderr();
  const std::string location = std::string(__FILE__) + ":" + std::to_string(raised_line);
  const auto events = capture.events("panic_captured");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(*events[0].find("level"), json::Value("error"));
  EXPECT_EQ(*events[0].find("target"), json::Value("tamrel.app.panic"));
  EXPECT_EQ(json::write(*events[0].find("fields")), json::write(json::Value(json::Object{{"location", location}})));
  EXPECT_EQ(json::write(events[0]).find("secret invariant"), std::string::npos);
  EXPECT_TRUE(report.ends_with("thread 'unnamed' panicked at " + location + ": the secret invariant text\n"))
      << report;
}

TEST(PanicHook, OtherCaughtExceptionsAreLoggedAtTheBoundary) {
  testing::DiagnosticLogCapture capture;
  ::testing::internal::CaptureStderr();
  int boundary_line = 0;
  try {
    throw std::runtime_error("not a panic()");
  } catch (...) {
    boundary_line = __LINE__ + 1;
    log_panic();
  }
  (void)::testing::internal::GetCapturedStderr();
  const auto events = capture.events("panic_captured");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].find("fields")->find("location")->as_string(),
            std::string(__FILE__) + ":" + std::to_string(boundary_line));
}

}  // namespace
}  // namespace tamrel
