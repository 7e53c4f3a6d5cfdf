// The per-user application data directory: XDG_DATA_HOME when absolute, else HOME's
// .local/share, else an error; identifiers that cannot be one folder name are refused.
#include "platform/application_data_directory.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

TEST(ApplicationDataDirectory, FollowsTheBaseDirectoryRules) {
  using Text = std::optional<std::string_view>;
  const struct {
    std::string_view identifier;
    Text xdg_data_home;
    Text home;
    std::optional<std::string> expected;
  } cases[] = {
      {"io.vantor.kelbrand.tamrel", "/xdg", "/home/a", "/xdg/io.vantor.kelbrand.tamrel"},
      {"io.vantor.kelbrand.tamrel.dev", std::nullopt, "/home/a", "/home/a/.local/share/io.vantor.kelbrand.tamrel.dev"},
      {"id", "relative/xdg", "/home/a", "/home/a/.local/share/id"},
      {"id", "", "/home/a", "/home/a/.local/share/id"},
      {"id", "/xdg/", std::nullopt, "/xdg/id"},
      {"id", std::nullopt, std::nullopt, std::nullopt},
      {"id", "relative", "relative-home", std::nullopt},
      {"id", std::nullopt, "", std::nullopt},
      {"", "/xdg", "/home/a", std::nullopt},
      {"a/b", "/xdg", "/home/a", std::nullopt},
      {"..", "/xdg", "/home/a", std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = application_data_directory_from(c.identifier, c.xdg_data_home, c.home);
    if (c.expected) {
      ASSERT_TRUE(found.has_value()) << c.identifier;
      EXPECT_EQ(found->lexically_normal(), std::filesystem::path(*c.expected)) << c.identifier;
    } else {
      ASSERT_FALSE(found.has_value()) << c.identifier;
      EXPECT_EQ(found.error().code, "app_data_dir_unavailable") << c.identifier;
    }
  }
}

}  // namespace
}  // namespace tamrel
