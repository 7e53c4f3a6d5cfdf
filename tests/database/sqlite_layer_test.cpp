#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "database/sqlite/connection.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::sqlite {
namespace {

using tamrel::testing::TemporaryDirectory;

Connection open_own(const std::filesystem::path& path) {
  auto connection = open_connection(path, open_flags::library, ConnectionOrigin::own);
  EXPECT_TRUE(connection.has_value()) << connection.error().display_text();
  return std::move(*connection);
}

// Creates a small database file through a connection of our own.
void create_file(const std::filesystem::path& path, std::string_view schema) {
  Connection connection = open_own(path);
  ASSERT_TRUE(connection.exec_batch(schema).has_value());
}

std::int64_t pragma_value(Connection& connection, std::string_view pragma) {
  auto value = query_single_value(connection, pragma, &Statement::read_int64);
  EXPECT_TRUE(value.has_value()) << pragma;
  return value.value_or(-1);
}

int database_option(Connection& connection, int option) {
  int value = -1;
  sqlite3_db_config(connection.handle(), option, -1, &value);
  return value;
}

// One read of the first column of `SELECT {expression}`.
using Read = std::function<SqliteResult<std::string>(const Statement&)>;

struct ReadCase {
  const char* label;
  const char* expression;
  Read read;
  bool succeeds;
  std::string expected;  // the value read, or a fragment of the failure's display text
};

template <class T>
Read describing(SqliteResult<T> (Statement::*read)(int) const,
                std::function<std::string(const T&)> show) {
  return [read, show](const Statement& statement) -> SqliteResult<std::string> {
    auto value = (statement.*read)(0);
    if (!value) return std::unexpected(value.error());
    return show(*value);
  };
}

std::string show_integer(const std::int64_t& value) { return std::to_string(value); }
std::string show_real(const double& value) { return std::to_string(value); }
std::string show_text(const std::string& value) { return value; }
std::string show_optional_integer(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : "none";
}
std::string show_optional_text(const std::optional<std::string>& value) {
  return value.value_or("none");
}
std::string show_blob(const std::vector<std::uint8_t>& value) {
  return std::to_string(value.size()) + " bytes";
}

TEST(SqliteLayer, ReadsAreStrictAboutStorageClassAndUtf8) {
  const Read integer = describing<std::int64_t>(&Statement::read_int64, show_integer);
  const Read real = describing<double>(&Statement::read_double, show_real);
  const Read text = describing<std::string>(&Statement::read_text, show_text);
  const Read optional_integer = describing<std::optional<std::int64_t>>(
      &Statement::read_optional_int64, show_optional_integer);
  const Read optional_text =
      describing<std::optional<std::string>>(&Statement::read_optional_text, show_optional_text);
  const Read blob = describing<std::vector<std::uint8_t>>(&Statement::read_blob, show_blob);

  const std::vector<ReadCase> cases = {
      {"integer as integer", "42", integer, true, "42"},
      {"text as integer", "'42'", integer, false, "holds TEXT where INTEGER was required"},
      {"real as integer", "4.5", integer, false, "holds REAL where INTEGER was required"},
      {"null as integer", "NULL", integer, false, "holds NULL where INTEGER was required"},
      {"integer as text", "42", text, false, "holds INTEGER where TEXT was required"},
      {"blob as text", "x'41'", text, false, "holds BLOB where TEXT was required"},
      {"invalid UTF-8 as text", "CAST(x'C328' AS TEXT)", text, false, "not valid UTF-8"},
      {"UTF-8 text", "'caf\xC3\xA9'", text, true, "caf\xC3\xA9"},
      {"integer as real", "7", real, true, "7.000000"},
      {"real as real", "0.25", real, true, "0.250000"},
      {"text as real", "'0.25'", real, false, "holds TEXT where REAL was required"},
      {"null as optional integer", "NULL", optional_integer, true, "none"},
      {"text as optional integer", "'1'", optional_integer, false,
       "holds TEXT where INTEGER was required"},
      {"null as optional text", "NULL", optional_text, true, "none"},
      {"invalid UTF-8 as optional text", "CAST(x'FF' AS TEXT)", optional_text, false,
       "not valid UTF-8"},
      {"blob as blob", "x'0102'", blob, true, "2 bytes"},
      {"empty blob as blob", "x''", blob, true, "0 bytes"},
      {"text as blob", "'ab'", blob, false, "holds TEXT where BLOB was required"},
  };
  auto connection = open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto statement = connection->prepare(std::string("SELECT ") + c.expression + " AS value");
    ASSERT_TRUE(statement.has_value());
    ASSERT_TRUE(statement->step_required_row().has_value());
    auto read = c.read(*statement);
    ASSERT_EQ(read.has_value(), c.succeeds) << (read ? *read : read.error().display_text());
    if (c.succeeds) {
      EXPECT_EQ(*read, c.expected);
    } else {
      EXPECT_NE(read.error().display_text().find(c.expected), std::string::npos)
          << read.error().display_text();
      EXPECT_NE(read.error().display_text().find("(value)"), std::string::npos)
          << "names the column";
    }
  }
}

TEST(SqliteLayer, MissingRowsAndBadColumnsAreErrorsOfTheirOwn) {
  auto connection = open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  auto empty = connection->prepare("SELECT 1 WHERE 0");
  ASSERT_TRUE(empty.has_value());
  auto missing = empty->step_required_row();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), SqliteErrorKind::no_row);
  EXPECT_FALSE(missing.error().display_text().empty());

  auto one = connection->prepare("SELECT 1");
  ASSERT_TRUE(one.has_value());
  ASSERT_TRUE(one->step_required_row().has_value());
  EXPECT_EQ(one->read_int64(1).error().kind(), SqliteErrorKind::column_index);
  EXPECT_EQ(one->read_int64(-1).error().kind(), SqliteErrorKind::column_index);
}

TEST(SqliteLayer, BindsRefuseAWrongNumberOfParameters) {
  auto connection = open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  auto statement = connection->prepare("SELECT ?1 || ?2");
  ASSERT_TRUE(statement.has_value());

  auto too_few = statement->bind_all("a");
  ASSERT_FALSE(too_few.has_value());
  EXPECT_EQ(too_few.error().kind(), SqliteErrorKind::parameter_count);
  EXPECT_EQ(too_few.error().display_text(), "the statement takes 2 parameters but 1 were bound");
  auto too_many = statement->bind_all("a", "b", "c");
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error().kind(), SqliteErrorKind::parameter_count);

  // The statement stays usable, and a re-bind replaces the earlier values.
  ASSERT_TRUE(statement->bind_all("a", std::string("b")).has_value());
  ASSERT_TRUE(statement->step_required_row().has_value());
  EXPECT_EQ(statement->read_text(0).value(), "ab");
  ASSERT_TRUE(statement->bind_all(std::int64_t{4}, 2).has_value());
  ASSERT_TRUE(statement->step_required_row().has_value());
  EXPECT_EQ(statement->read_text(0).value(), "42");
}

TEST(SqliteLayer, BindsKeepTheirStorageClass) {
  auto connection = open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  auto statement = connection->prepare(
      "SELECT typeof(?1), typeof(?2), typeof(?3), typeof(?4), typeof(?5), typeof(?6)");
  ASSERT_TRUE(statement.has_value());
  const std::vector<std::uint8_t> empty_bytes;
  ASSERT_TRUE(statement->bind_all(7, 0.5, "text", Blob{empty_bytes}, std::optional<int>{}, true)
                  .has_value());
  ASSERT_TRUE(statement->step_required_row().has_value());
  const std::vector<std::string> expected = {"integer", "real", "text", "blob", "null", "integer"};
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ(statement->read_text(column).value(), expected[static_cast<std::size_t>(column)])
        << column;
  }
}

TEST(SqliteLayer, PrepareRefusesASecondStatement) {
  auto connection = open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  auto two = connection->prepare("SELECT 1; SELECT 2");
  ASSERT_FALSE(two.has_value());
  EXPECT_EQ(two.error().kind(), SqliteErrorKind::trailing_sql);
  EXPECT_TRUE(connection->prepare("SELECT 1;  -- a closing remark\n").has_value());
  EXPECT_EQ(connection->prepare(std::string_view("SELECT 1\0 SELECT 2", 18)).error().kind(),
            SqliteErrorKind::trailing_sql);
  auto broken = connection->prepare("SELEC 1");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind(), SqliteErrorKind::reported);
  EXPECT_NE(broken.error().display_text().find("syntax error"), std::string::npos);
}

TEST(SqliteLayer, ARelativeUriLikeNameIsAPlainFileInTheWorkingDirectory) {
  TemporaryDirectory scratch;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  {
    auto connection =
        open_connection("file:x.db?mode=ro", open_flags::library, ConnectionOrigin::own);
    ASSERT_TRUE(connection.has_value()) << connection.error().display_text();
    // Read as a URI, "mode=ro" would make this write fail.
    EXPECT_TRUE(connection->exec_batch("CREATE TABLE t(x); INSERT INTO t VALUES (1);").has_value());
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_regular_file(scratch / "file:x.db?mode=ro"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "x.db"));
}

TEST(SqliteLayer, FailedOpensAnswerAnErrorAndLeakNothing) {
  TemporaryDirectory scratch;
  auto missing_parent = open_connection(scratch / "absent" / "library.sqlite3", open_flags::library,
                                        ConnectionOrigin::own);
  ASSERT_FALSE(missing_parent.has_value());
  EXPECT_EQ(missing_parent.error().kind(), SqliteErrorKind::reported);
  EXPECT_EQ(missing_parent.error().result_code(), SQLITE_CANTOPEN);

  auto empty = open_connection("", open_flags::library, ConnectionOrigin::own);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().kind(), SqliteErrorKind::invalid_path);
}

// The settings every connection carries, whatever its origin.
TEST(SqliteLayer, EveryConnectionTurnsOffRecursiveTriggersTokenizersAndExtensions) {
  TemporaryDirectory scratch;
  const auto path = scratch / "outside.sqlite3";
  create_file(path, "CREATE TABLE t(x);");

  // Debian's SQLite accepts the two-argument form by default; the check below would prove
  // nothing if it did not.
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "SELECT fts3_tokenizer('copy', fts3_tokenizer('simple'))", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(raw);
  }

  for (const ConnectionOrigin origin : {ConnectionOrigin::own, ConnectionOrigin::outside_read_only,
                                        ConnectionOrigin::outside_migratable}) {
    SCOPED_TRACE(static_cast<int>(origin));
    auto connection = open_connection(path, open_flags::library, origin);
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(pragma_value(*connection, "PRAGMA recursive_triggers"), 0);
    EXPECT_EQ(database_option(*connection, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER), 0);
    auto install =
        connection->exec_batch("SELECT fts3_tokenizer('copy', fts3_tokenizer('simple'))");
    ASSERT_FALSE(install.has_value());
    EXPECT_EQ(install.error().display_text(), "fts3tokenize disabled");
    // The one-argument form only reads and stays available.
    EXPECT_TRUE(connection->exec_batch("SELECT fts3_tokenizer('simple')").has_value());
    auto extension = connection->exec_batch("SELECT load_extension('/nonexistent/extension')");
    ASSERT_FALSE(extension.has_value());
    EXPECT_NE(extension.error().display_text().find("not authorized"), std::string::npos)
        << extension.error().display_text();
  }
}

TEST(SqliteLayer, OutsideFilesGetTheSettingsOfTheirOrigin) {
  TemporaryDirectory scratch;
  const auto path = scratch / "package.sqlite3";
  create_file(path, "CREATE TABLE t(x);");

  struct OriginCase {
    ConnectionOrigin origin;
    std::int64_t trusted_schema;
    std::int64_t query_only;
    int defensive;
  };
  const std::vector<OriginCase> cases = {
      {ConnectionOrigin::own, 1, 0, 0},
      {ConnectionOrigin::outside_read_only, 0, 1, 1},
      {ConnectionOrigin::outside_migratable, 1, 0, 1},
  };
  for (const OriginCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.origin));
    auto connection = open_connection(path, open_flags::library, c.origin);
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(pragma_value(*connection, "PRAGMA trusted_schema"), c.trusted_schema);
    EXPECT_EQ(pragma_value(*connection, "PRAGMA query_only"), c.query_only);
    EXPECT_EQ(database_option(*connection, SQLITE_DBCONFIG_DEFENSIVE), c.defensive);
    EXPECT_EQ(connection->exec_batch("INSERT INTO t VALUES (1)").has_value(), c.query_only == 0);
  }
}

TEST(SqliteLayer, InTransactionFollowsTheAutocommitState) {
  auto connection = open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  EXPECT_FALSE(connection->in_transaction());
  ASSERT_TRUE(connection->exec_batch("BEGIN").has_value());
  EXPECT_TRUE(connection->in_transaction());
  ASSERT_TRUE(connection->exec_batch("COMMIT").has_value());
  EXPECT_FALSE(connection->in_transaction());
}

}  // namespace
}  // namespace tamrel::sqlite
