// The settings store's one transaction as SQLite sees it: the statements it runs and their
// order, the roll-back after a failing upsert or COMMIT, the failure log, and the JSON texts.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diagnostic_log_capture.h"
#include "platform/wall_clock.h"
#include "settings/app_settings_store.h"
#include "settings_library.h"

namespace tamrel {
namespace {

using testing::run_sql;
using testing::settings_library;
using testing::stored_rows;
using testing::StoredRow;

constexpr std::int64_t kSaveTime = 1'700'000'000'123;

// The statements a connection runs, in order, as SQLite expands them.
class StatementTrace {
 public:
  explicit StatementTrace(const database::Database& database) : database_(database) { install(this); }
  ~StatementTrace() { install(nullptr); }

  [[nodiscard]] const std::vector<std::string>& statements() const { return statements_; }

 private:
  void install(StatementTrace* trace) {
    static_cast<void>(database::with_connection(database_, [&](sqlite::Connection& connection) -> Result<void> {
      sqlite3_trace_v2(connection.handle(), trace != nullptr ? SQLITE_TRACE_STMT : 0, trace != nullptr ? &record : nullptr,
                       trace);
      return {};
    }));
  }

  static int record(unsigned, void* context, void* statement, void*) {
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    static_cast<StatementTrace*>(context)->statements_.emplace_back(expanded != nullptr ? expanded : "");
    sqlite3_free(expanded);
    return 0;
  }

  const database::Database& database_;
  std::vector<std::string> statements_;
};

Result<void> store(const database::Database& database, const AppSettingsDto& settings) {
  return database::with_connection(
      database, [&](sqlite::Connection& connection) { return store_app_settings(connection, settings); });
}

class SettingsStore : public ::testing::Test {
 protected:
  platform::FakeWallClock clock_{kSaveTime};
  platform::ScopedWallClock installed_clock_{clock_};
};

TEST_F(SettingsStore, OneDeferredTransactionOfTwentyOneUpsertsThenTheRetiredKeys) {
  const auto database = settings_library();
  AppSettingsDto settings;
  settings.ui_font = "custom:Quote\" Back\\slash \x01";
  settings.desired_retention = 1.0;
  settings.speech_auto_send_seconds = -3;  // the store writes what it is given
  std::vector<std::string> statements;
  {
    StatementTrace trace(database);
    ASSERT_TRUE(store(database, settings));
    statements = trace.statements();
  }
  ASSERT_EQ(statements.size(), 24u);
  EXPECT_EQ(statements.front(), "BEGIN DEFERRED");
  const std::string upsert_tail =
      " ON CONFLICT(key) DO UPDATE SET value_json = excluded.value_json, updated_at = excluded.updated_at";
  const std::pair<const char*, const char*> written[] = {
      {"theme", R"('"dark"')"},
      {"uiFont", R"('"custom:Quote\" Back\\slash \u0001"')"},
      {"cardFont", R"('"plex"')"},
      {"uiScale", "'100'"},
      {"cardBaseSize", "'18'"},
      {"motionPreference", R"('"system"')"},
      {"materialPreference", R"('"automatic"')"},
      {"decorativeArtwork", "'true'"},
      {"celebrationsEnabled", "'true'"},
      {"tutorialsEnabled", "'false'"},
      {"confirmDeletions", "'true'"},
      {"practiceShuffle", "'true'"},
      {"displayQuestionOnAnswer", "'true'"},
      {"desiredRetention", "'1.0'"},
      {"dailyNewLimit", "'20'"},
      {"dailyReviewLimit", "'200'"},
      {"newDayStartHour", "'4'"},
      {"guidePdfTheme", R"('"sage"')"},
      {"guidePdfIncludeNotes", "'true'"},
      {"lectureAudioWithNewLessons", "'true'"},
      {"speechAutoSendSeconds", "'-3'"},
  };
  for (std::size_t i = 0; i < std::size(written); ++i) {
    EXPECT_EQ(statements[i + 1], "INSERT INTO app_settings (key, value_json, updated_at) VALUES ('" +
                                     std::string(written[i].first) + "', " + written[i].second + ", " +
                                     std::to_string(kSaveTime) + ")" + upsert_tail)
        << i;
  }
  EXPECT_EQ(statements[22],
            "DELETE FROM app_settings WHERE key IN ( 'animationsEnabled', 'reduceMotion', 'deckViewDensity', "
            "'aiReasoningEffort' )");
  EXPECT_EQ(statements[23], "COMMIT");
  EXPECT_EQ(stored_rows(database).at("uiFont").value_json, R"("custom:Quote\" Back\\slash \u0001")");
}

TEST_F(SettingsStore, NonFiniteRetentionIsStoredAsNull) {
  const auto database = settings_library();
  for (const double retention : {std::nan(""), -std::numeric_limits<double>::infinity()}) {
    AppSettingsDto settings;
    settings.desired_retention = retention;
    ASSERT_TRUE(store(database, settings));
    EXPECT_EQ(stored_rows(database).at("desiredRetention").value_json, "null");
  }
}

TEST_F(SettingsStore, FailuresAfterTheBeginAreRolledBackAndLogged) {
  const struct {
    const char* name;
    std::string setup;
    std::string sqlite_error;
  } cases[] = {
      {"tenth upsert",
       "CREATE TRIGGER refuse_tenth BEFORE INSERT ON app_settings WHEN NEW.key = 'tutorialsEnabled' "
       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
       "refused by the test"},
      // A deferred foreign key fails only at COMMIT, which leaves the transaction open.
      {"commit",
       "PRAGMA foreign_keys = ON; CREATE TABLE test_parent (id INTEGER PRIMARY KEY); "
       "CREATE TABLE test_child (parent INTEGER REFERENCES test_parent(id) DEFERRABLE INITIALLY DEFERRED); "
       "CREATE TRIGGER orphan_on_last AFTER INSERT ON app_settings WHEN NEW.key = 'speechAutoSendSeconds' "
       "BEGIN INSERT INTO test_child VALUES (99); END",
       "FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    const auto database = settings_library();
    run_sql(database, "INSERT OR REPLACE INTO app_settings VALUES ('reduceMotion', 'true', 3), ('theme', '\"light\"', 3)");
    run_sql(database, c.setup);
    const auto before = stored_rows(database);
    AppSettingsDto settings;
    settings.ui_scale = 120;

    testing::DiagnosticLogCapture capture;
    const auto stored = store(database, settings);
    ASSERT_FALSE(stored) << c.name;
    EXPECT_EQ(stored.error(), CommandError("database_error",
                                           "The local database operation failed. See the tamrel diagnostic log for "
                                           "details."))
        << c.name;
    EXPECT_EQ(stored_rows(database), before) << c.name;
    EXPECT_EQ(before.at("theme"), (StoredRow{R"("light")", 3})) << c.name;

    const auto failures = capture.events("database_operation_failed");
    ASSERT_EQ(failures.size(), 1u) << c.name;
    EXPECT_EQ(*failures[0].find("target"), json::Value("tamrel.database.operation"));
    EXPECT_NE(failures[0].find("fields")->find("sqliteError")->as_string().find(c.sqlite_error), std::string::npos)
        << c.name;

    // Nothing is left open on the connection.
    const bool open = *database::with_connection(
        database, [](sqlite::Connection& connection) -> Result<bool> { return connection.in_transaction(); });
    EXPECT_FALSE(open) << c.name;
  }
}

TEST_F(SettingsStore, UnreadableClockBeginsNothing) {
  const auto database = settings_library();
  clock_.fail_with("The system clock is before the Unix epoch: 1s");
  StatementTrace trace(database);
  const auto stored = store(database, AppSettingsDto{});
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), CommandError("invalid_system_clock", "The system clock is before the Unix epoch: 1s"));
  EXPECT_TRUE(trace.statements().empty());
}

}  // namespace
}  // namespace tamrel
