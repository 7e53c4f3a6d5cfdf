// set_diagnostic_filter with temporary filters on a hand-moved time line, the configuration and
// flush commands, and strict decoding of the command input. The filter changes share the
// DiagnosticFilter suite with the grammar tests.
#include "logging/diagnostic_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "diagnostic_filter_fixture.h"

namespace tamrel {
namespace {

using namespace std::chrono_literals;

using filter_testing::DiagnosticFilter;

TEST_F(DiagnosticFilter, AcceptsOneMinuteToOneHourAndRollsBackOtherwise) {
  for (const std::uint64_t seconds : {60u, 3600u}) {
    ASSERT_TRUE(set("debug", seconds).has_value()) << seconds;
    EXPECT_EQ(filter(), "debug");
    EXPECT_TRUE(log_.has_pending_filter_restore());
    ASSERT_TRUE(set("info").has_value());
  }
  for (const std::uint64_t seconds : {59u, 0u, 3601u}) {
    const std::uint64_t generation = log_.expiry_generation();
    const auto refused = set("trace", seconds);
    ASSERT_FALSE(refused.has_value()) << seconds;
    EXPECT_EQ(refused.error(),
              CommandError("invalid_diagnostic_filter_expiry",
                           "Temporary diagnostic filters must last between one minute and one hour."));
    EXPECT_EQ(filter(), "info");
    EXPECT_EQ(log_.expiry_generation(), generation);  // refused before anything was installed
  }
  EXPECT_EQ(events("diagnostic_filter_changed").size(), 4u);  // two temporary, two permanent

  // A refused request leaves an earlier temporary filter's restore armed.
  ASSERT_TRUE(set("debug", 60).has_value());
  ASSERT_FALSE(set("trace", 30).has_value());
  EXPECT_TRUE(log_.has_pending_filter_restore());
  pass(60s);
  EXPECT_EQ(filter(), "info");
}

TEST_F(DiagnosticFilter, LoneTemporaryFilterExpiresAndTheEarlierTextReturns) {
  ASSERT_TRUE(set("info,database=debug").has_value());
  ASSERT_TRUE(set("trace", 60).has_value());
  time_.advance(59s);
  std::this_thread::sleep_for(20ms);  // room for a wrong early restore to show
  EXPECT_EQ(filter(), "trace");
  EXPECT_TRUE(log_.has_pending_filter_restore());
  pass(1s);
  EXPECT_FALSE(log_.has_pending_filter_restore());
  EXPECT_EQ(filter(), "info,database=debug");
  const auto expired = events("diagnostic_filter_expired");
  ASSERT_EQ(expired.size(), 1u);
  EXPECT_EQ(*expired[0].find("target"), json::Value("tamrel.diagnostics.config"));
  EXPECT_EQ(*expired[0].find("message"),
            json::Value("The temporary diagnostic filter expired and the previous filter was restored."));
  EXPECT_EQ(json::write(*expired[0].find("fields")), R"({"durationSeconds":60})");
  EXPECT_EQ(*expired[0].find("thread"), json::Value("tamrel-diagnostic-filter-expiry"));
}

TEST_F(DiagnosticFilter, LaterPermanentFilterDisarmsTheTemporaryOne) {
  ASSERT_TRUE(set("debug", 60).has_value());
  time_.advance(10s);
  ASSERT_TRUE(set("info,ai=trace").has_value());
  pass(50s);
  pass(3600s);
  EXPECT_EQ(filter(), "info,ai=trace");
  EXPECT_TRUE(events("diagnostic_filter_expired").empty());
}

TEST_F(DiagnosticFilter, TemporaryOverTemporaryRestoresTheFilterFromBeforeBoth) {
  ASSERT_TRUE(set("info,database=debug").has_value());
  ASSERT_TRUE(set("debug", 600).has_value());
  ASSERT_TRUE(set("trace", 60).has_value());
  pass(60s);
  EXPECT_EQ(filter(), "info,database=debug");
  pass(600s);
  EXPECT_EQ(filter(), "info,database=debug");  // the first timer was disarmed by the second change
  EXPECT_EQ(events("diagnostic_filter_expired").size(), 1u);

  // A lasting filter over a temporary one ends the chain: a later temporary filter goes back to it.
  ASSERT_TRUE(set("debug", 60).has_value());
  ASSERT_TRUE(set("warn").has_value());
  ASSERT_TRUE(set("trace", 60).has_value());
  pass(60s);
  EXPECT_EQ(filter(), "warn");
}

// Two temporary filters in a row, as a person raising the detail twice would set them.
class Hardening : public DiagnosticFilter {};

TEST_F(Hardening, TwoTemporaryFiltersInARowGoBackToTheFilterFromBeforeBoth) {
  const std::string before = filter();
  ASSERT_TRUE(set("debug", 60).has_value());
  time_.advance(2s);
  ASSERT_TRUE(set("trace", 60).has_value());
  pass(62s);
  pass(60s);
  EXPECT_EQ(filter(), before);
  EXPECT_FALSE(log_.has_pending_filter_restore());
}

TEST_F(DiagnosticFilter, ChangedEventCarriesFilterTemporaryAndExpiryInOrder) {
  ASSERT_TRUE(set(" info,database=debug ").has_value());
  ASSERT_TRUE(set("debug", 120).has_value());
  const auto changed = events("diagnostic_filter_changed");
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(*changed[0].find("target"), json::Value("tamrel.diagnostics.config"));
  EXPECT_EQ(*changed[0].find("level"), json::Value("info"));
  EXPECT_EQ(*changed[0].find("message"),
            json::Value("The diagnostic filter was changed for this application process."));
  EXPECT_EQ(json::write(*changed[0].find("fields")),
            R"({"filter":"info,database=debug","temporary":false,"expiresInSeconds":null})");
  EXPECT_EQ(json::write(*changed[1].find("fields")),
            R"({"filter":"debug","temporary":true,"expiresInSeconds":120})");
}

TEST_F(DiagnosticFilter, InvalidTextChangesNothingAndAnEarlierRestoreStillHappens) {
  ASSERT_TRUE(set("debug", 60).has_value());
  const std::uint64_t generation = log_.expiry_generation();
  const auto refused = set("database=loud");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            CommandError("invalid_diagnostic_filter",
                         "The diagnostic filter is invalid: Unsupported diagnostic level in filter entry: "
                         "database=loud"));
  EXPECT_EQ(filter(), "debug");
  EXPECT_EQ(log_.expiry_generation(), generation);
  pass(60s);
  EXPECT_EQ(filter(), "info");
}

TEST_F(DiagnosticFilter, AnswersTheConfigurationAfterTheChange) {
  const auto answer = set("warn,database=debug");
  ASSERT_TRUE(answer.has_value());
  const std::string log_path = (directory_.path() / "diagnostics" / "tamrel.jsonl").string();
  const std::string expected = R"({"filter":"warn,database=debug","logPath":")" + log_path +
                               R"(","droppedEvents":0,"queueCapacity":2048,"maximumFileBytes":2097152})";
  EXPECT_EQ(json::write(*answer), expected);
  EXPECT_EQ(json::write(*get_diagnostic_configuration(log_)), expected);
  EXPECT_EQ(*flush_diagnostics(log_), json::Value(true));

  DiagnosticLog never_started;
  EXPECT_EQ(json::write(*get_diagnostic_configuration(never_started)),
            R"({"filter":"info","logPath":null,"droppedEvents":0,"queueCapacity":2048,"maximumFileBytes":2097152})");
  EXPECT_EQ(*flush_diagnostics(never_started), json::Value(true));
}

TEST_F(DiagnosticFilter, PoisonedFilterStoreRefusesChanges) {
  log_.filters().poison_for_testing();
  const auto refused = set("debug");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "The diagnostic filter is invalid: The diagnostic filter lock is unavailable.");
  EXPECT_EQ(filter(), "info");
  EXPECT_EQ(log_.expiry_generation(), 0u);
}

TEST_F(DiagnosticFilter, ChangeLandingWhileARestoreFallsDueIsNeverOverwritten) {
  // The timer's generation check and its restore form one step under the filter's write lock,
  // and a change installs its text and its generation in one step under the same lock, so
  // whichever comes second wins cleanly: the permanent text must always survive.
  for (int round = 0; round < 200; ++round) {
    ASSERT_TRUE(set("info").has_value());
    ASSERT_TRUE(set("debug", 60).has_value());
    std::thread change([&] { ASSERT_TRUE(set("warn,round=trace").has_value()); });
    pass(60s);
    change.join();
    pass(0s);
    ASSERT_EQ(filter(), "warn,round=trace") << "round " << round;
  }
}

TEST(DiagnosticCommandInput, DecodesStrictly) {
  const struct {
    std::string text;
    std::optional<SetDiagnosticFilterInput> decoded;
  } cases[] = {
      {R"({"filter":"info"})", SetDiagnosticFilterInput{"info", std::nullopt}},
      {R"({"expiresInSeconds":60,"filter":"debug"})", SetDiagnosticFilterInput{"debug", 60}},
      {R"({"filter":"info","expiresInSeconds":null})", SetDiagnosticFilterInput{"info", std::nullopt}},
      {R"({})", std::nullopt},
      {R"({"filter":1})", std::nullopt},
      {R"({"filter":"a","other":1})", std::nullopt},
      {R"({"filter":"a","filter":"b"})", std::nullopt},
      {R"({"filter":"a","expiresInSeconds":-1})", std::nullopt},
      {R"({"filter":"a","expiresInSeconds":60.5})", std::nullopt},
      {R"({"filter":"a","expiresInSeconds":"60"})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto decoded = json::decode_text<SetDiagnosticFilterInput>(c.text);
    EXPECT_EQ(decoded.has_value(), c.decoded.has_value()) << c.text;
    if (decoded && c.decoded) {
      EXPECT_EQ(*decoded, *c.decoded);
    }
  }
  EXPECT_EQ(json::decode_text<SetDiagnosticFilterInput>(R"({"filter":"a","other":1})").error().reason,
            "unknown field `other`, expected `filter` or `expiresInSeconds`");
}

}  // namespace
}  // namespace tamrel
