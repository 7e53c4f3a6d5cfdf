// The order in which the run function registers the asset scheme and the plugins.
#include <gtest/gtest.h>

#include "startup/shell_registrations.h"

namespace tamrel {
namespace {

TEST(PlatformPlugin, RegisteredAfterTheAssetSchemeAndBeforeTheDialogAndOpener) {
  const auto registrations = application_shell_registrations();
  ASSERT_EQ(registrations.size(), 4u);
  const std::pair<ShellRegistrationKind, std::string_view> expected[] = {
      {ShellRegistrationKind::uri_scheme, "tamrel-asset"},
      {ShellRegistrationKind::application_plugin, "tamrel-platform"},
      {ShellRegistrationKind::shell_plugin, "dialog"},
      {ShellRegistrationKind::shell_plugin, "opener"},
  };
  for (std::size_t i = 0; i < registrations.size(); ++i) {
    EXPECT_EQ(registrations[i].kind, expected[i].first) << i;
    EXPECT_EQ(registrations[i].name, expected[i].second) << i;
    EXPECT_EQ(registrations[i].plugin.has_value(), expected[i].first == ShellRegistrationKind::application_plugin) << i;
  }
  EXPECT_EQ(registrations[1].plugin->name, "tamrel-platform");
  EXPECT_TRUE(registrations[1].plugin->commands.empty());
}

}  // namespace
}  // namespace tamrel
