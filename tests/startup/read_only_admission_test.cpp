// Read-only admission of a library file: every answer and message, on fixtures built in code,
// with the directory's entries and their modification times unchanged afterwards.
#include "startup/read_only_admission.h"

#include <gtest/gtest.h>

#include <fstream>

#include "library_fixtures.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

using Answer = std::expected<std::optional<LibraryUpgradePlan>, std::string>;

class ReadOnlyAdmission : public ::testing::Test {
 protected:
  // Admits the library and checks that the directory is exactly as before.
  Answer admit() {
    const auto before = testing::directory_listing(scratch_.path());
    Answer answer = admit_library_read_only(database_);
    EXPECT_EQ(testing::directory_listing(scratch_.path()), before);
    return answer;
  }

  void touch(const std::filesystem::path& path) { std::ofstream(path).put('x'); }
  std::filesystem::path side(const char* suffix) const { return std::filesystem::path(database_.string() + suffix); }

  testing::TemporaryDirectory scratch_;
  std::filesystem::path database_ = scratch_ / "library.sqlite3";
};

TEST_F(ReadOnlyAdmission, JournalsAndTheFileAreInspectedWithoutFollowingLinks) {
  EXPECT_EQ(admit(), Answer(std::nullopt));

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  };
  const std::string missing = "The library database is missing but its journal exists. Preserve the recovery files.";
  const std::string journal = "Library journals must be regular files, not symbolic links.";
  const Case cases[] = {
      {"a -wal without the database", [&] { touch(side("-wal")); }, missing},
      {"a -journal without the database", [&] { touch(side("-journal")); }, missing},
      {"a -shm that is a directory", [&] { std::filesystem::create_directory(side("-shm")); }, journal},
      {"a -wal that is a link", [&] { std::filesystem::create_symlink(scratch_ / "elsewhere", side("-wal")); },
       journal},
      {"a database that is a link",
       [&] {
         touch(scratch_ / "real.sqlite3");
         std::filesystem::create_symlink(scratch_ / "real.sqlite3", database_);
       },
       "A library database must be a regular file, not a symbolic link."},
      {"a database that is a directory", [&] { std::filesystem::create_directory(database_); },
       "A library database must be a regular file, not a symbolic link."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) std::filesystem::remove_all(entry);
    each.arrange();
    EXPECT_EQ(admit(), Answer(std::unexpected(each.message)));
  }
}

TEST_F(ReadOnlyAdmission, EmptyAndPrePublicLibrariesAreToldApart) {
  {
    sqlite::Connection connection = testing::open_fixture_connection(database_);
    testing::run_fixture_sql(connection, "PRAGMA user_version = 0");
  }
  EXPECT_EQ(admit(), Answer(std::nullopt));
  {
    sqlite::Connection connection = testing::open_fixture_connection(database_);
    testing::run_fixture_sql(connection, "PRAGMA user_version = 5");
  }
  EXPECT_EQ(admit(), Answer(std::unexpected("An empty library has an unsupported schema version.")));
  {
    sqlite::Connection connection = testing::open_fixture_connection(database_);
    testing::run_fixture_sql(connection, "CREATE TABLE decks (id TEXT)");
  }
  EXPECT_EQ(admit(), Answer(std::unexpected("PRE_PUBLIC_DATABASE_REQUIRES_RESET: This library requires explicit "
                                            "pre-public recovery. No upgrade was attempted.")));
  std::filesystem::remove(database_);
  std::ofstream(database_) << "this is not an SQLite file, but long enough to be read as a header page.....";
  const Answer garbage = admit();
  ASSERT_FALSE(garbage.has_value());
  EXPECT_EQ(garbage.error(), "file is not a database");
}

TEST_F(ReadOnlyAdmission, ACurrentLibraryNeedsNothingAnOlderOneGetsAPlan) {
  testing::release_library_at(database_, 26);
  EXPECT_EQ(admit(), Answer(std::nullopt));
  std::filesystem::remove(database_);
  testing::release_library_at(database_, 25);
  EXPECT_EQ(admit(), Answer(LibraryUpgradePlan{"tamrel-release-v1", "tamrel-release-v1", 25, 26}));
}

TEST_F(ReadOnlyAdmission, AnOlderLibraryMustPassItsLineageIntegrityAndRelationshipChecks) {
  {
    sqlite::Connection connection = testing::release_library_at(database_, 25);
    testing::run_fixture_sql(connection, "DELETE FROM schema_metadata WHERE key = 'schema_lineage'");
  }
  const Answer without_lineage = admit();
  ASSERT_FALSE(without_lineage.has_value());
  EXPECT_FALSE(without_lineage.error().empty());
  EXPECT_NE(without_lineage.error(), "The pre-upgrade library failed SQLite integrity validation.");

  std::filesystem::remove(database_);
  {
    sqlite::Connection connection = testing::release_library_at(database_, 25);
    testing::run_fixture_sql(connection,
                             "CREATE TABLE fixture_parent (id INTEGER PRIMARY KEY);"
                             "CREATE TABLE fixture_child (parent INTEGER REFERENCES fixture_parent(id));"
                             "INSERT INTO fixture_child VALUES (7);");
  }
  EXPECT_EQ(admit(), Answer(std::unexpected("The pre-upgrade library contains an invalid relationship.")));

  std::filesystem::remove(database_);
  std::int64_t page_size = 0;
  std::int64_t index_root = 0;
  {
    sqlite::Connection connection = testing::release_library_at(database_, 25);
    testing::run_fixture_sql(connection,
                             "CREATE TABLE fixture_rows (value TEXT);"
                             "CREATE INDEX fixture_rows_value ON fixture_rows (value);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                             "INSERT INTO fixture_rows SELECT printf('row %05d', i) FROM n;");
    page_size = sqlite::query_single_value(connection, "PRAGMA page_size", &sqlite::Statement::read_int64).value();
    index_root = sqlite::query_single_value(connection,
                                            "SELECT rootpage FROM sqlite_schema WHERE name = 'fixture_rows_value'",
                                            &sqlite::Statement::read_int64)
                     .value();
  }
  {
    // Scribble over the middle of the index's root page: its cells no longer match the table.
    std::fstream file(database_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((index_root - 1) * page_size + page_size / 2);
    const std::string noise(64, '\x5a');
    file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
  }
  EXPECT_EQ(admit(), Answer(std::unexpected("The pre-upgrade library failed SQLite integrity validation.")));
}

TEST_F(ReadOnlyAdmission, WriteAheadLibrariesAreReadWithoutLeavingSideFiles) {
  {
    sqlite::Connection connection = testing::release_library_at(database_, 25);
    testing::run_fixture_sql(connection, "PRAGMA journal_mode = WAL");
  }
  ASSERT_FALSE(std::filesystem::exists(side("-wal")));
  EXPECT_EQ(admit(), Answer(LibraryUpgradePlan{"tamrel-release-v1", "tamrel-release-v1", 25, 26}));

  // A journal a crashed writer left: its content (a violated relationship) must be read.
  testing::TemporaryDirectory crashed;
  {
    sqlite::Connection connection = testing::open_fixture_connection(database_);
    testing::run_fixture_sql(connection, "PRAGMA wal_autocheckpoint = 0");
    testing::run_fixture_sql(connection,
                             "CREATE TABLE fixture_parent (id INTEGER PRIMARY KEY);"
                             "CREATE TABLE fixture_child (parent INTEGER REFERENCES fixture_parent(id));"
                             "INSERT INTO fixture_child VALUES (7);");
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::copy_file(side(suffix), crashed / (std::string("library.sqlite3") + suffix));
    }
  }
  database_ = crashed / "library.sqlite3";
  const auto before = testing::directory_listing(crashed.path());
  EXPECT_EQ(admit_library_read_only(database_),
            Answer(std::unexpected("The pre-upgrade library contains an invalid relationship.")));
  EXPECT_EQ(testing::directory_listing(crashed.path()), before);
}

TEST_F(ReadOnlyAdmission, TheBuildRecordGoesThroughTheUpgradeRegistrysWriter) {
  UpgradeRegistry upgrades = upgrade_registry_defaults();
  std::string written;
  upgrades.write_library_build_record = [&](const std::filesystem::path& directory, std::string_view identifier,
                                            std::string_view lineage, std::int64_t version) {
    written = directory.string() + "|" + std::string(identifier) + "|" + std::string(lineage) + "|" +
              std::to_string(version);
    return std::expected<void, std::string>(std::unexpected("disk full"));
  };
  EXPECT_EQ(record_release_library_build("/data", "io.vantor.kelbrand.tamrel", upgrades),
            (std::expected<void, std::string>(std::unexpected("disk full"))));
  EXPECT_EQ(written, "/data|io.vantor.kelbrand.tamrel|tamrel-release-v1|26");
  EXPECT_TRUE(record_release_library_build("/data", "io.vantor.kelbrand.tamrel", upgrade_registry_defaults()));
}

}  // namespace
}  // namespace tamrel
