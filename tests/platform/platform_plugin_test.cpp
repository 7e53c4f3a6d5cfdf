// The application's platform plugin and the plugin-name rule it is built under.
#include <gtest/gtest.h>

#include "platform/platform_plugin.h"

namespace tamrel {
namespace {

TEST(PlatformPlugin, DeclaresNothingButASucceedingSetup) {
  const ShellPlugin plugin = build_platform_plugin();
  EXPECT_EQ(plugin.name, "tamrel-platform");
  EXPECT_TRUE(plugin.commands.empty());
  EXPECT_FALSE(plugin.hooks_events || plugin.hooks_navigation || plugin.hooks_page_load);
  EXPECT_FALSE(plugin.configuration.has_value());
  ASSERT_TRUE(plugin.setup);
  EXPECT_TRUE(plugin.setup());
}

TEST(PlatformPlugin, NamesAreLowerCaseWordsJoinedByHyphens) {
  for (const char* valid : {"tamrel-platform", "dialog", "a1-b2-c3"}) EXPECT_TRUE(is_valid_plugin_name(valid)) << valid;
  for (const char* invalid : {"", "Tamrel-platform", "tamrel_platform", "-tamrel", "tamrel-", "tamrel--platform",
                              "tamrel platform"}) {
    EXPECT_FALSE(is_valid_plugin_name(invalid)) << invalid;
    EXPECT_EQ(build_shell_plugin(invalid, [] { return Result<void>(); }).error().code, "invalid_plugin_name") << invalid;
  }
}

}  // namespace
}  // namespace tamrel
