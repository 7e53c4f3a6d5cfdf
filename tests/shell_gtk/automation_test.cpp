#include "shell_gtk/automation.h"

#include <gtest/gtest.h>

#include <array>

namespace tamrel {
namespace {

TEST(ProgramArguments, AutomationOnlyWhenTheExactFlagIsGiven) {
  const std::array<const char*, 0> none{};
  EXPECT_FALSE(parse_program_arguments(none).automation);

  const std::array given{"--automation"};
  EXPECT_TRUE(parse_program_arguments(given).automation);

  const std::array near{"--Automation", "-automation", "--automation=1", "automation", ""};
  const ProgramArguments parsed = parse_program_arguments(near);
  EXPECT_FALSE(parsed.automation);
  EXPECT_EQ(parsed.unknown, (std::vector<std::string>{"--Automation", "-automation", "--automation=1", "automation", ""}));
}

TEST(WebViewAutomation, OnlyALoopbackInspectorAddressAdmitsAutomation) {
  struct Case {
    const char* address;
    bool loopback;
  };
  for (const Case& c : {Case{"127.0.0.1:4444", true}, Case{"127.1.2.3:1", true}, Case{"localhost:65535", true},
                        Case{"[::1]:4444", true}, Case{"0.0.0.0:4444", false}, Case{"192.168.1.2:4444", false},
                        Case{"127.0.0.1", false}, Case{"127.0.0.1:0", false}, Case{"127.0.0.1:65536", false},
                        Case{"127.0.0.256:80", false}, Case{"127.0.0:80", false}, Case{"127.0.0.1.5:80", false},
                        Case{"localhost.example:80", false}, Case{"[::]:80", false}, Case{"[::1]4444", false},
                        Case{"127.0.0.1:80x", false}, Case{"", false}}) {
    EXPECT_EQ(is_loopback_inspector_address(c.address), c.loopback) << c.address;
  }
  EXPECT_FALSE(automation_refusal(nullptr).has_value());
  EXPECT_FALSE(automation_refusal("").has_value());
  EXPECT_FALSE(automation_refusal("127.0.0.1:9222").has_value());
  EXPECT_EQ(automation_refusal("10.0.0.1:9222"), "the inspector address 10.0.0.1:9222 is not a loopback address");
}

}  // namespace
}  // namespace tamrel
