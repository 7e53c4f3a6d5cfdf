#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "database/database.h"
#include "diagnostic_log_capture.h"
#include "logging/diagnostic_filter.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::database {
namespace {

using namespace std::chrono_literals;
using sqlite::Connection;
using Clock = std::chrono::steady_clock;

class ConnectionWrapper : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(apply_diagnostic_filter("info").has_value()); }

  Database open_database() {
    scratch_.emplace();
    auto connection = sqlite::open_connection(
        *scratch_ / "library.sqlite3", sqlite::open_flags::library, sqlite::ConnectionOrigin::own);
    EXPECT_TRUE(connection.has_value());
    return Database(std::move(*connection));
  }

  static void log_completions() {
    ASSERT_TRUE(apply_diagnostic_filter("info,database.connection=debug").has_value());
  }

  static std::vector<json::Value> completions(const testing::DiagnosticLogCapture& capture) {
    return capture.events("database_operation_completed");
  }

  static std::uint64_t field(const json::Value& event, std::string_view name) {
    return event.find("fields")->find(name)->as_u64();
  }

  std::optional<tamrel::testing::TemporaryDirectory> scratch_;
};

TEST_F(ConnectionWrapper, ResultsComeBackUnchangedAndEachRunWritesOneEvent) {
  Database database = open_database();
  log_completions();
  const testing::DiagnosticLogCapture capture;

  auto value = with_connection(database, [](Connection& connection) -> Result<std::string> {
    auto text = sqlite::query_single_value(connection, "SELECT 'from the connection'",
                                           &sqlite::Statement::read_text);
    if (!text) return fail("unexpected", text.error().display_text());
    return *text;
  });
  EXPECT_EQ(value, Result<std::string>("from the connection"));
  auto refused = with_connection(database, [](Connection&) -> Result<int> {
    return fail("deck_revision_changed", "The deck changed since it was opened.");
  });
  EXPECT_EQ(refused, Result<int>(std::unexpected(CommandError(
                         "deck_revision_changed", "The deck changed since it was opened."))));

  const auto events = completions(capture);
  ASSERT_EQ(events.size(), 2U);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const json::Value& event = events[i];
    EXPECT_EQ(event.find("level")->as_string(), "debug");
    EXPECT_EQ(event.find("target")->as_string(), "tamrel.database.connection");
    EXPECT_EQ(event.find("message")->as_string(), "A local database operation completed.");
    const json::Object& fields = event.find("fields")->as_object();
    std::vector<std::string> names;
    for (const auto& [name, member] : fields) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"connectionWaitMicros", "executionMicros", "failed"}));
    EXPECT_TRUE(fields.find("connectionWaitMicros")->is_integer());
    EXPECT_TRUE(fields.find("executionMicros")->is_integer());
    EXPECT_EQ(fields.find("failed")->as_bool(), i == 1);
  }
}

TEST_F(ConnectionWrapper, CompletionEventsAreDroppedUnderTheDefaultFilter) {
  Database database = open_database();
  for (const char* filter :
       {"info", "debug,database.connection=info", "info,database.operation=debug"}) {
    SCOPED_TRACE(filter);
    ASSERT_TRUE(apply_diagnostic_filter(filter).has_value());
    const testing::DiagnosticLogCapture capture;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(
          with_connection(database, [](Connection&) -> Result<int> { return 1; }).has_value());
    }
    EXPECT_TRUE(completions(capture).empty());
  }
}

TEST_F(ConnectionWrapper, AnExceptionPoisonsTheLockForEveryLaterCall) {
  Database database = open_database();
  const Database copy = database;
  log_completions();
  const testing::DiagnosticLogCapture capture;

  EXPECT_THROW(
      with_connection(database,
                      [](Connection&) -> Result<int> { throw std::runtime_error("broken"); }),
      std::runtime_error);
  int runs = 0;
  for (const Database* handle : {static_cast<const Database*>(&database), &copy}) {
    auto answer = with_connection(*handle, [&runs](Connection&) -> Result<int> {
      ++runs;
      return 1;
    });
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().code, "database_lock_poisoned");
    EXPECT_EQ(answer.error().message,
              "The local database lock could not be acquired. Restart Tamrel.");
  }
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ConnectionWrapper, AWaitingCallerMeasuresItsWaitAndOnlyItsOwnRun) {
  Database database = open_database();
  log_completions();
  const testing::DiagnosticLogCapture capture;
  constexpr auto kFirstRun = 200ms;
  constexpr auto kSecondRun = 20ms;

  std::atomic<bool> first_started{false};
  Clock::time_point first_start;
  std::thread first([&] {
    (void)with_connection(database, [&](Connection&) -> Result<int> {
      first_start = Clock::now();
      first_started = true;
      std::this_thread::sleep_for(kFirstRun);
      return 1;
    });
  });
  while (!first_started) std::this_thread::yield();
  const Clock::time_point second_request = Clock::now();
  (void)with_connection(database, [&](Connection&) -> Result<int> {
    std::this_thread::sleep_for(kSecondRun);
    return 2;
  });
  first.join();

  const auto events = completions(capture);
  ASSERT_EQ(events.size(), 2U);
  const json::Value& first_event =
      field(events[0], "executionMicros") >= 200'000 ? events[0] : events[1];
  const json::Value& second_event = &first_event == &events[0] ? events[1] : events[0];
  const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(
      kFirstRun - (second_request - first_start));
  EXPECT_GE(field(second_event, "connectionWaitMicros"),
            static_cast<std::uint64_t>(remaining.count()));
  EXPECT_GE(field(second_event, "executionMicros"), 20'000U);
  EXPECT_LT(field(second_event, "executionMicros"), 200'000U);
  EXPECT_GE(field(first_event, "executionMicros"), 200'000U);
}

TEST_F(ConnectionWrapper, CopiesShareOneConnectionAndOperationsNeverOverlap) {
  Database database = open_database();
  ASSERT_TRUE(with_connection(database, [](Connection& connection) -> Result<bool> {
                return connection
                    .exec_batch(
                        "PRAGMA synchronous = OFF; CREATE TABLE counter(n INTEGER); INSERT INTO "
                        "counter VALUES (0);")
                    .has_value();
              }).value());
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([database, &inside, &overlaps] {
      for (int i = 0; i < 50; ++i) {
        (void)with_connection(database, [&](Connection& connection) -> Result<int> {
          if (inside.fetch_add(1) != 0) ++overlaps;
          // Read, then write: a second caller on the connection in between would lose a count.
          auto n = sqlite::query_single_value(connection, "SELECT n FROM counter",
                                              &sqlite::Statement::read_int64);
          auto statement = connection.prepare("UPDATE counter SET n = ?1");
          if (n && statement && statement->bind_all(*n + 1)) (void)statement->execute();
          inside.fetch_sub(1);
          return 0;
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  auto total = with_connection(database, [](Connection& connection) -> Result<std::int64_t> {
    auto n = sqlite::query_single_value(connection, "SELECT n FROM counter",
                                        &sqlite::Statement::read_int64);
    if (!n) return fail("read", n.error().display_text());
    return *n;
  });
  EXPECT_EQ(total, Result<std::int64_t>(400));
}

#ifndef NDEBUG
TEST_F(ConnectionWrapper, AReentrantCallFailsLoudlyInsteadOfDeadlocking) {
  // The diagnostic writer thread may already run: re-execute rather than fork a threaded process.
  // The re-executed test aborts, so it keeps nothing on disk.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Database database(sqlite::open_in_memory_connection().value());
  EXPECT_DEATH((void)with_connection(database,
                                     [&database](Connection&) -> Result<int> {
                                       return with_connection(
                                           database, [](Connection&) -> Result<int> { return 1; });
                                     }),
               "not re-entrant");
}
#endif

}  // namespace
}  // namespace tamrel::database
