// The capture other areas use: it starts the process log once and sees only later lines.
#include "diagnostic_log_capture.h"

#include <gtest/gtest.h>

#include "logging/diagnostic_event.h"
#include "logging/diagnostic_log.h"

namespace tamrel {
namespace {

TEST(DiagnosticLogCapture, ReadsOnlyWhatWasWrittenSinceItBegan) {
  testing::DiagnosticLogCapture earlier;
  emit_diagnostic_event(DiagnosticLevel::info, "capture.test", "before_second", "m", nullptr);
  testing::DiagnosticLogCapture later;
  emit_diagnostic_event(DiagnosticLevel::warn, "capture.test", "after_second", "m",
                        json::Value(json::Object{{"n", 1}}));
  EXPECT_EQ(earlier.lines().size(), 2u);
  const auto seen = later.events("after_second");
  ASSERT_EQ(later.lines().size(), 1u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(*seen[0].find("target"), json::Value("tamrel.capture.test"));
  EXPECT_TRUE(later.events("before_second").empty());
  EXPECT_EQ(read_diagnostic_configuration().log_path, later.log_path().string());
}

}  // namespace
}  // namespace tamrel
