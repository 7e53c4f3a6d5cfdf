// Building the application paths creates the managed directory tree, in order, stopping at the
// first directory that cannot be made.
#include <gtest/gtest.h>

#include <fstream>

#include "paths/app_paths.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

TEST(AppPaths, ResolvingCreatesTheSevenDirectoriesAndNamesTheSixPaths) {
  testing::TemporaryDirectory scratch;
  const std::filesystem::path data_dir = scratch / "io.vantor.kelbrand.tamrel.dev";
  const auto paths = resolve_app_paths(data_dir);
  ASSERT_TRUE(paths.has_value()) << paths.error().text();
  EXPECT_EQ(*paths, app_paths_for(data_dir));
  EXPECT_EQ(paths->staging_dir, data_dir / "assets" / "staging");
  EXPECT_EQ(paths->quarantine_dir, data_dir / "assets" / "quarantine");
  EXPECT_EQ(paths->documents_dir, data_dir / "documents");
  for (const char* directory : {"assets", "assets/images", "assets/staging", "assets/quarantine", "documents",
                                "documents/staging", "transfers", "transfers/imports", "transfers/exports"}) {
    EXPECT_TRUE(std::filesystem::is_directory(data_dir / directory)) << directory;
  }
  EXPECT_FALSE(std::filesystem::exists(paths->database_path));
  // Resolving again keeps what exists; a copy is equal and independent.
  EXPECT_TRUE(resolve_app_paths(data_dir).has_value());
  AppPaths copy = clone_app_paths(*paths);
  EXPECT_EQ(copy, *paths);
  copy.documents_dir = "/elsewhere";
  EXPECT_NE(copy, *paths);
}

TEST(AppPaths, AFileWhereADirectoryBelongsStopsAfterTheDirectoriesBeforeIt) {
  testing::TemporaryDirectory scratch;
  const std::filesystem::path data_dir = scratch / "io.vantor.kelbrand.tamrel.dev";
  std::filesystem::create_directories(data_dir);
  std::ofstream(data_dir / "documents") << "not a folder";
  const auto paths = resolve_app_paths(data_dir);
  ASSERT_FALSE(paths.has_value());
  EXPECT_EQ(paths.error().directory, data_dir / "documents");
  EXPECT_EQ(paths.error().text().rfind("Could not create the directory " + (data_dir / "documents").string() + ": ", 0),
            0U);
  EXPECT_TRUE(std::filesystem::is_directory(data_dir / "assets" / "quarantine"));
  EXPECT_FALSE(std::filesystem::exists(data_dir / "transfers"));
}

}  // namespace
}  // namespace tamrel
