// The application's fixed locations as computed from a data directory.
#include "startup/app_paths.h"

#include <gtest/gtest.h>

#include "platform/managed_state.h"

namespace tamrel {
namespace {

TEST(AppPaths, LocationsLieUnderTheDataDirectoryAndAreNotCreated) {
  const std::filesystem::path data_dir = "/nonexistent/io.vantor.kelbrand.tamrel.dev";
  const AppPaths paths = app_paths_for(data_dir);
  EXPECT_EQ(paths.app_data_dir, data_dir);
  EXPECT_EQ(paths.database_path.native(), "/nonexistent/io.vantor.kelbrand.tamrel.dev/library.sqlite3");
  EXPECT_EQ(paths.images_dir.native(), "/nonexistent/io.vantor.kelbrand.tamrel.dev/assets/images");
  EXPECT_EQ(diagnostic_log_path_for(data_dir).native(),
            "/nonexistent/io.vantor.kelbrand.tamrel.dev/diagnostics/tamrel.jsonl");
  EXPECT_FALSE(std::filesystem::exists(data_dir));

  // Command wrappers find it in the managed state under its own name.
  ManagedStateRegistry registry;
  EXPECT_NE(registry.lookup<AppPaths>().error().message.find("AppPaths"), std::string::npos);
  ASSERT_TRUE(registry.publish(paths).has_value());
  EXPECT_EQ(*registry.lookup<AppPaths>().value(), paths);
}

}  // namespace
}  // namespace tamrel
