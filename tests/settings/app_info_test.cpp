// The application-information report built from fixed paths and a library database.
#include "settings/app_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "logging/diagnostic_log.h"
#include "settings_library.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

database::Database database_at_version(std::int64_t version) {
  auto connection = sqlite::open_in_memory_connection();
  EXPECT_TRUE(connection);
  database::Database database(std::move(*connection));
  testing::run_sql(database, "PRAGMA user_version = " + std::to_string(version));
  return database;
}

TEST(AppInfo, ReportsPathsVersionAndComputedLogPathInOrder) {
  const auto database = database_at_version(26);
  auto info = build_app_info(app_paths_for("/data/io.vantor.kelbrand.tamrel.dev"), database);
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(json::encode(*info),
            R"({"appVersion":"0.1.1","dataDirectory":"/data/io.vantor.kelbrand.tamrel.dev",)"
            R"("databasePath":"/data/io.vantor.kelbrand.tamrel.dev/library.sqlite3",)"
            R"("imageDirectory":"/data/io.vantor.kelbrand.tamrel.dev/assets/images",)"
            R"("diagnosticLogPath":"/data/io.vantor.kelbrand.tamrel.dev/diagnostics/tamrel.jsonl",)"
            R"("databaseSchemaVersion":26})");
  // This process never started its log: the log itself has no path, the report still names it.
  EXPECT_FALSE(read_diagnostic_configuration().log_path.has_value());
}

TEST(AppInfo, PathBytesThatAreNotUtf8BecomeReplacementCharacters) {
  const auto database = database_at_version(3);
  AppPaths paths = app_paths_for(std::string("/data/caf\xe9/tamrel"));
  paths.images_dir = std::string("/images/\xff\xfe");
  auto info = build_app_info(paths, database);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->data_directory, "/data/caf\uFFFD/tamrel");
  EXPECT_EQ(info->database_path, "/data/caf\uFFFD/tamrel/library.sqlite3");
  EXPECT_EQ(info->diagnostic_log_path, "/data/caf\uFFFD/tamrel/diagnostics/tamrel.jsonl");
  EXPECT_EQ(info->image_directory.substr(0, 8), "/images/");
  EXPECT_NE(info->image_directory.find("\uFFFD"), std::string::npos);
  EXPECT_EQ(info->database_schema_version, 3);
}

TEST(AppInfo, UnreadableSchemaVersionAnswersOnlyTheDatabaseError) {
  // A file that is not an SQLite database opens, but its header cannot be read.
  testing::TemporaryDirectory scratch;
  const auto file = scratch / "library.sqlite3";
  std::ofstream(file) << std::string(4096, 'x');
  auto connection = sqlite::open_connection(file, sqlite::open_flags::library, sqlite::ConnectionOrigin::own);
  ASSERT_TRUE(connection) << connection.error().display_text();
  const database::Database unreadable(std::move(*connection));
  auto info = build_app_info(app_paths_for(scratch.path()), unreadable);
  ASSERT_FALSE(info);
  EXPECT_EQ(info.error().code, "database_error");

  const auto poisoned = database_at_version(26);
  testing::poison_database(poisoned);
  EXPECT_EQ(build_app_info(app_paths_for("/data"), poisoned).error().code, "database_lock_poisoned");
}

}  // namespace
}  // namespace tamrel
