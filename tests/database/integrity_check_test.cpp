#include "database/integrity_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace tamrel::database {
namespace {

using sqlite::Connection;
using sqlite::ConnectionOrigin;
using tamrel::testing::TemporaryDirectory;

Connection open_file(const std::filesystem::path& path) {
  auto connection =
      sqlite::open_connection(path, sqlite::open_flags::library, ConnectionOrigin::own);
  EXPECT_TRUE(connection.has_value()) << connection.error().display_text();
  return std::move(*connection);
}

// A parent table, and a child whose row 2 points at a parent that does not exist. Foreign keys
// are off while writing (SQLite's default), so the dangling reference is stored as it is.
constexpr std::string_view kDanglingReference = R"sql(
  CREATE TABLE decks(id INTEGER PRIMARY KEY);
  CREATE TABLE cards(id INTEGER PRIMARY KEY, deck_id INTEGER REFERENCES decks(id));
  INSERT INTO decks VALUES (1);
  INSERT INTO cards VALUES (1, 1), (2, 9), (3, 8);
)sql";

// An index whose stored definition no longer matches its entries: the integrity check reports
// entries missing from it.
constexpr std::string_view kDamagedIndex = R"sql(
  CREATE TABLE notes(a, b);
  CREATE INDEX notes_a ON notes(a);
  INSERT INTO notes VALUES (1, 100), (2, 200);
  PRAGMA writable_schema = ON;
  UPDATE sqlite_schema SET sql = 'CREATE INDEX notes_a ON notes(b)' WHERE name = 'notes_a';
  PRAGMA writable_schema = OFF;
)sql";

// Builds a file from `batches` and reopens it, so the checks read the stored schema.
Connection build_file(const TemporaryDirectory& scratch,
                      const std::vector<std::string_view>& batches) {
  const auto path = scratch / "library.sqlite3";
  {
    Connection writer = open_file(path);
    for (const auto batch : batches) EXPECT_TRUE(writer.exec_batch(batch).has_value()) << batch;
  }
  return open_file(path);
}

TEST(IntegrityCheck, MigratedCheckNamesTheFirstDanglingReferenceAndPrefersItOverDamage) {
  struct Case {
    const char* label;
    std::vector<std::string_view> batches;
    std::string integrity_first_row;  // what the plain integrity check reads
    std::string expected;             // the migrated check's failure; empty for success
  };
  const std::vector<Case> cases = {
      {"sound file", {"CREATE TABLE t(x); INSERT INTO t VALUES (1);"}, "ok", ""},
      {"dangling foreign key only",
       {kDanglingReference},
       "ok",
       "The migrated database contains an invalid foreign-key reference in table cards at row 2."},
      {"damaged index only", {kDamagedIndex}, "", "SQLite integrity_check failed: "},
      {"both kinds of damage",
       {kDanglingReference, kDamagedIndex},
       "",
       "The migrated database contains an invalid foreign-key reference in table cards at row 2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryDirectory scratch;
    Connection connection = build_file(scratch, c.batches);
    auto first_row = read_integrity_check(connection);
    ASSERT_TRUE(first_row.has_value());
    if (!c.integrity_first_row.empty()) {
      EXPECT_EQ(*first_row, c.integrity_first_row);
    }
    auto checked = check_migrated_database_integrity(connection);
    if (c.expected.empty()) {
      EXPECT_TRUE(checked.has_value()) << checked.error();
      continue;
    }
    ASSERT_FALSE(checked.has_value());
    EXPECT_TRUE(checked.error().starts_with(c.expected)) << checked.error();
    if (c.expected.starts_with("SQLite integrity_check failed")) {
      EXPECT_NE(*first_row, "ok");
      EXPECT_EQ(checked.error(), "SQLite integrity_check failed: " + *first_row);
    }
  }
}

TEST(IntegrityCheck, AViolationInATableWithoutRowIdsIsStillReportedAsAViolation) {
  TemporaryDirectory scratch;
  Connection connection = build_file(scratch, {R"sql(
    CREATE TABLE decks(id TEXT PRIMARY KEY) WITHOUT ROWID;
    CREATE TABLE tags(deck_id TEXT REFERENCES decks(id), name TEXT, PRIMARY KEY (deck_id, name)) WITHOUT ROWID;
    INSERT INTO tags VALUES ('missing', 'x');
  )sql"});
  auto checked = check_migrated_database_integrity(connection);
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(
      checked.error(),
      "The migrated database contains an invalid foreign-key reference in table tags at row NULL.");
}

TEST(IntegrityCheck, StatementFailuresCarrySqliteText) {
  TemporaryDirectory scratch;
  const auto path = scratch / "not-a-database.sqlite3";
  std::ofstream(path) << std::string(4096, 'x');
  Connection connection = open_file(path);
  auto checked = check_migrated_database_integrity(connection);
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error(), "Could not run SQLite foreign-key validation: file is not a database");
  EXPECT_FALSE(read_integrity_check(connection).has_value());
  EXPECT_FALSE(count_foreign_key_violations(connection).has_value());
}

TEST(IntegrityCheck, CountsEveryForeignKeyViolation) {
  TemporaryDirectory scratch;
  Connection connection = build_file(scratch, {kDanglingReference});
  EXPECT_EQ(count_foreign_key_violations(connection).value(), 2);
  ASSERT_TRUE(connection.exec_batch("DELETE FROM cards WHERE id > 1").has_value());
  EXPECT_EQ(count_foreign_key_violations(connection).value(), 0);
}

}  // namespace
}  // namespace tamrel::database
