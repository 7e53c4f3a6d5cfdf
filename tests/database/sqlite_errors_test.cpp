#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/database_errors.h"
#include "database/identifiers.h"
#include "database/immediate_transaction.h"
#include "database/schema_objects.h"
#include "database/sqlite_error_mapping.h"
#include "diagnostic_log_capture.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::database {
namespace {

using sqlite::Connection;

const CommandError kDatabaseError{
    "database_error",
    "The local database operation failed. See the tamrel diagnostic log for details."};

class SqliteErrors : public ::testing::Test {
 protected:
  Connection open(sqlite::ConnectionOrigin origin = sqlite::ConnectionOrigin::own) {
    auto connection =
        sqlite::open_connection(scratch_ / "library.sqlite3", sqlite::open_flags::library, origin);
    EXPECT_TRUE(connection.has_value());
    return std::move(*connection);
  }

  static std::int64_t count_rows(Connection& connection) {
    return sqlite::query_single_value(connection, "SELECT COUNT(*) FROM notes",
                                      &sqlite::Statement::read_int64)
        .value_or(-1);
  }

  tamrel::testing::TemporaryDirectory scratch_;
};

// The calling line, as database_error records it.
std::string here(int line) {
  return "tests/database/sqlite_errors_test.cpp:" + std::to_string(line);
}

TEST_F(SqliteErrors, EveryKindOfFailureAnswersTheSameRecordAndOnlyTheLogTellsThemApart) {
  Connection connection = open();
  Connection other = open();
  ASSERT_TRUE(connection.exec_batch(
      "CREATE TABLE notes(id TEXT PRIMARY KEY); INSERT INTO notes VALUES ('a');"));
  const testing::DiagnosticLogCapture capture;

  std::vector<CommandError> answers;
  std::vector<std::string> contexts;
  // A UNIQUE violation.
  auto duplicate = connection.exec_batch("INSERT INTO notes VALUES ('a')");
  ASSERT_FALSE(duplicate.has_value());
  answers.push_back(database_error(duplicate.error()));
  contexts.push_back(here(__LINE__ - 1));
  // A busy database: another connection holds the write lock (no busy timeout is set here).
  ASSERT_TRUE(other.exec_batch("BEGIN IMMEDIATE"));
  auto busy = connection.exec_batch("INSERT INTO notes VALUES ('b')");
  ASSERT_FALSE(busy.has_value());
  answers.push_back(database_error(busy.error()));
  contexts.push_back(here(__LINE__ - 1));
  ASSERT_TRUE(other.exec_batch("ROLLBACK"));
  // A row that had to be there.
  auto statement = connection.prepare("SELECT id FROM notes WHERE id = 'missing'");
  ASSERT_TRUE(statement.has_value());
  auto missing = statement->step_required_row();
  ASSERT_FALSE(missing.has_value());
  answers.push_back(database_error(missing.error()));
  contexts.push_back(here(__LINE__ - 1));

  for (const CommandError& answer : answers) EXPECT_EQ(answer, kDatabaseError);
  EXPECT_EQ(errors::database_failure(), kDatabaseError);

  const auto events = capture.events("database_operation_failed");
  ASSERT_EQ(events.size(), 3U);
  std::set<std::string> details;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const json::Value& event = events[i];
    EXPECT_EQ(event.find("level")->as_string(), "error");
    EXPECT_EQ(event.find("target")->as_string(), "tamrel.database.operation");
    EXPECT_EQ(event.find("message")->as_string(), "A local SQLite operation failed.");
    const json::Object& fields = event.find("fields")->as_object();
    ASSERT_EQ(fields.size(), 2U);
    EXPECT_EQ(fields.begin()->first, "context");
    EXPECT_EQ(fields.find("context")->as_string(), contexts[i]);
    details.insert(fields.find("sqliteError")->as_string());
  }
  EXPECT_TRUE(details.contains("UNIQUE constraint failed: notes.id"));
  EXPECT_TRUE(details.contains("database is locked"));
  EXPECT_EQ(details.size(), 3U);
}

TEST_F(SqliteErrors, CallersNameTheirOwnEventAndContext) {
  const testing::DiagnosticLogCapture capture;
  const auto error = sqlite::SqliteError::no_row();
  std::string owned = "scope=startup operation=reconcile_sync_sessions";
  const std::string borrowed = "document=0123 chunk=7";
  EXPECT_EQ(map_sqlite_error("device_sync_database_error", std::move(owned), error),
            kDatabaseError);
  EXPECT_EQ(map_sqlite_error("document_ingestion_commit_failed", borrowed, error), kDatabaseError);
  EXPECT_EQ(
      map_sqlite_error("document_reconcile_jobs_failed", std::string_view("scope=startup"), error),
      kDatabaseError);

  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3U);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"device_sync_database_error", "scope=startup operation=reconcile_sync_sessions"},
      {"document_ingestion_commit_failed", "document=0123 chunk=7"},
      {"document_reconcile_jobs_failed", "scope=startup"},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find("event")->as_string(), expected[i].first);
    EXPECT_EQ(lines[i].find("fields")->find("context")->as_string(), expected[i].second);
    EXPECT_EQ(lines[i].find("fields")->find("sqliteError")->as_string(), error.display_text());
  }
}

TEST_F(SqliteErrors, ADroppedTransactionLeavesTheDatabaseAsBeforeTheBegin) {
  Connection connection = open();
  ASSERT_TRUE(
      connection.exec_batch("CREATE TABLE notes(id TEXT); INSERT INTO notes VALUES ('kept');"));
  {
    auto transaction = begin_immediate(connection);
    ASSERT_TRUE(transaction.has_value());
    EXPECT_TRUE(connection.in_transaction());
    ASSERT_TRUE(connection.exec_batch(
        "INSERT INTO notes VALUES ('dropped'); DELETE FROM notes WHERE id = 'kept';"));
  }
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_EQ(count_rows(connection), 1);
  {
    auto transaction = begin_immediate(connection);
    ASSERT_TRUE(transaction.has_value());
    ASSERT_TRUE(connection.exec_batch("INSERT INTO notes VALUES ('committed')"));
    EXPECT_TRUE(transaction->commit().has_value());
  }
  EXPECT_FALSE(connection.in_transaction());
  EXPECT_EQ(count_rows(connection), 2);
}

TEST_F(SqliteErrors, AFailingBeginOrCommitMapsToTheDatabaseErrorAndKeepsNothing) {
  Connection connection = open();
  Connection other = open();
  ASSERT_TRUE(connection.exec_batch("CREATE TABLE notes(id TEXT)"));
  const testing::DiagnosticLogCapture capture;

  ASSERT_TRUE(other.exec_batch("BEGIN IMMEDIATE"));
  auto refused = begin_immediate(connection);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), kDatabaseError);
  const int begin_line = __LINE__ - 3;
  ASSERT_TRUE(other.exec_batch("ROLLBACK"));

  // A reader on another connection keeps the commit from finishing (rollback journal).
  {
    auto transaction = begin_immediate(connection);
    ASSERT_TRUE(transaction.has_value());
    ASSERT_TRUE(connection.exec_batch("INSERT INTO notes VALUES ('pending')"));
    auto reader = other.prepare("SELECT id FROM notes");
    ASSERT_TRUE(reader.has_value());
    ASSERT_TRUE(other.exec_batch("BEGIN"));
    ASSERT_TRUE(reader->step().has_value());
    auto committed = transaction->commit();
    ASSERT_FALSE(committed.has_value());
    EXPECT_EQ(committed.error(), kDatabaseError);
    EXPECT_TRUE(connection.in_transaction());
  }
  EXPECT_FALSE(connection.in_transaction());
  ASSERT_TRUE(other.exec_batch("COMMIT"));
  EXPECT_EQ(count_rows(connection), 0);

  const auto events = capture.events("database_operation_failed");
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].find("fields")->find("context")->as_string(), here(begin_line));
}

TEST_F(SqliteErrors, GeneratedIdentifiersAreFreshLowerCaseHex) {
  Connection connection = open();
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto identifier = generate_random_id(connection);
    ASSERT_TRUE(identifier.has_value());
    EXPECT_EQ(identifier->size(), 32U);
    EXPECT_EQ(identifier->find_first_not_of("0123456789abcdef"), std::string::npos) << *identifier;
    EXPECT_TRUE(validate_identifier(*identifier, "note").has_value());
    seen.insert(*identifier);
  }
  EXPECT_EQ(seen.size(), 200U);
}

TEST_F(SqliteErrors, IdentifierCheckAcceptsExactlyThirtyTwoHexDigits) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"0123456789abcdef0123456789abcdef", true},
      {"0123456789ABCDEF0123456789ABCDEF", true},
      {"0123456789aBcDeF0123456789AbCdEf", true},
      {"0123456789abcdef0123456789abcde", false},
      {"0123456789abcdef0123456789abcdef0", false},
      {"0123456789abcdeg0123456789abcdef", false},
      {" 0123456789abcdef0123456789abcde", false},
      {"0123456789abcdef0123456789abcde\n", false},
      {" 0123456789abcdef0123456789abcdef ", false},
      {"0123456789abcdef0123456789abcd\xC3\xA9", false},
      {std::string("0123456789abcdef0123456789abcde\0", 32), false},
      {"", false},
  };
  for (const Case& c : cases) {
    auto checked = validate_identifier(c.text, "question note");
    EXPECT_EQ(checked.has_value(), c.valid) << '"' << c.text << '"';
    if (!c.valid && !checked.has_value()) {
      EXPECT_EQ(checked.error(),
                CommandError("invalid_identifier", "The question note identifier is invalid."));
    }
  }
  EXPECT_EQ(validate_identifier("x", "image filter operation").error().message,
            "The image filter operation identifier is invalid.");
}

TEST_F(SqliteErrors, TableExistsOnlyForTablesOfExactlyThatName) {
  Connection connection = open();
  ASSERT_TRUE(connection.exec_batch(R"sql(
    CREATE TABLE study_targets(id TEXT);
    CREATE VIEW target_view AS SELECT id FROM study_targets;
    CREATE INDEX target_index ON study_targets(id);
  )sql"));
  struct Case {
    const char* name;
    bool exists;
  };
  for (const Case& c : std::vector<Case>{{"study_targets", true},
                                         {"target_view", false},
                                         {"target_index", false},
                                         {"missing_table", false},
                                         {"Study_Targets", false},
                                         {"study_targets ", false}}) {
    EXPECT_EQ(sqlite_table_exists(connection, c.name), Result<bool>(c.exists)) << c.name;
  }
}

}  // namespace
}  // namespace tamrel::database
