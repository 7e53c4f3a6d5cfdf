// The event entry point: the record's members and their order, normalised codes and targets,
// the filter coming first, the standard-error echo, the message and size caps, the dropped-
// events hand-shake and the clock's failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "base/named_thread.h"
#include "diagnostic_log_capture.h"
#include "logging/diagnostic_log.h"
#include "logging/diagnostic_sanitizer.h"
#include "platform/wall_clock.h"
#include "writer_gate.h"

namespace tamrel {
namespace {

using testing::TemporaryDirectory;
using testing::flushed_log_lines;

std::vector<std::string> member_names(const json::Value& record) {
  std::vector<std::string> names;
  for (const auto& [name, value] : record.as_object()) names.push_back(name);
  return names;
}

const std::vector<std::string> kRecordMembers = {
    "schemaVersion", "timestampMs", "level",   "target",    "event",     "message",
    "fields",        "application", "version", "platform", "sessionId", "thread"};

std::string read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DiagnosticEvent, WritesTwelveMembersInOrder) {
  platform::FakeWallClock clock(1'700'000'000'123);
  platform::ScopedWallClock installed(clock);
  TemporaryDirectory directory;
  DiagnosticLog log;
  log.init(directory.path());
  clock.advance(5);
  auto worker = start_named_thread("tamrel-native-commands", [&] {
    log.emit(DiagnosticLevel::info, "Study::Guide", "Guide-Opened", "Opened.",
             json::Object{{"count", 2}, {"apiKey", "k"}});
  });
  ASSERT_TRUE(worker.has_value());
  worker->join();
  log.emit(DiagnosticLevel::info, "app", "unnamed_thread", "From a thread without a name.", nullptr);
  std::thread([&] { log.emit(DiagnosticLevel::info, "app", "plain", "Plain thread.", nullptr); }).join();
  ASSERT_TRUE(log.flush(std::chrono::seconds(5)));

  const std::string text = read_whole_file(*log.configuration().log_path);
  const std::string session = "1700000000123-" + std::to_string(::getpid());
  EXPECT_EQ(log.session_id(), session);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            R"({"schemaVersion":1,"timestampMs":1700000000128,"level":"info","target":"tamrel.study.guide",)"
            R"("event":"guide_opened","message":"Opened.","fields":{"count":2,"apiKey":"[redacted]"},)"
            R"("application":"tamrel","version":"0.1.1","platform":"linux","sessionId":")" +
                session + R"(","thread":"tamrel-native-commands"})" + "\n");
  const auto lines = flushed_log_lines(log);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_EQ(member_names(line), kRecordMembers);
  EXPECT_EQ(*lines[2].find("thread"), json::Value("unnamed"));
}

TEST(DiagnosticEvent, NormalizesTargetsAndCodesWithFallbacks) {
  const struct {
    std::string target;
    std::string event;
    std::string written_target;
    std::string written_event;
  } cases[] = {
      {"Study::Guide", "Guide-Opened", "tamrel.study.guide", "guide_opened"},
      {"tamrel.database", " Card-Saved ", "tamrel.database", "card_saved"},
      {"   ", "x", "tamrel.app", "x"},
      {"bad target!", "x", "tamrel.app", "x"},
      {std::string(122, 'a'), "x", "tamrel.app", "x"},
      {"app", std::string(97, 'e'), "tamrel.app", "diagnostic_event"},
      {"app", std::string(96, 'e'), "tamrel.app", std::string(96, 'e')},
      {"app", "Load Failed", "tamrel.app", "diagnostic_event"},
      {"app", "done!", "tamrel.app", "diagnostic_event"},
      {"app", "", "tamrel.app", "diagnostic_event"},
  };
  TemporaryDirectory directory;
  DiagnosticLog log;
  log.init(directory.path());
  for (const auto& c : cases) log.emit(DiagnosticLevel::info, c.target, c.event, "m", nullptr);
  const auto lines = flushed_log_lines(log);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(*lines[i].find("target"), json::Value(cases[i].written_target)) << i;
    EXPECT_EQ(*lines[i].find("event"), json::Value(cases[i].written_event)) << i;
  }
}

TEST(DiagnosticEvent, FilterComesFirstAndOnlyErrorsAndWarningsAreEchoed) {
  TemporaryDirectory directory;
  DiagnosticLog log;
  log.init(directory.path());
  ::testing::internal::CaptureStderr();
  log.emit(DiagnosticLevel::debug, "app", "hidden", "Not admitted by the default filter.", nullptr);
  log.emit(DiagnosticLevel::info, "app", "shown", "Written, not echoed.", nullptr);
  log.emit(DiagnosticLevel::warn, "app", "warned", "Written and echoed.", nullptr);
  log.emit(DiagnosticLevel::error, "app", "failed", "Written and echoed.", nullptr);
  const std::string echoed = ::testing::internal::GetCapturedStderr();
  const auto lines = flushed_log_lines(log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(*lines[0].find("event"), json::Value("shown"));
  EXPECT_EQ(echoed, json::write(lines[1]) + "\n" + json::write(lines[2]) + "\n");
}

TEST(DiagnosticEvent, BeforeInitErrorsGoToStandardErrorOnly) {
  DiagnosticLog log;
  ::testing::internal::CaptureStderr();
  log.emit(DiagnosticLevel::error, "app", "early_failure", "Before start-up.", nullptr);
  log.emit(DiagnosticLevel::info, "app", "early_info", "Before start-up.", nullptr);
  const std::string echoed = ::testing::internal::GetCapturedStderr();
  const auto line = json::parse(echoed.substr(0, echoed.find('\n')));
  ASSERT_TRUE(line.has_value()) << echoed;
  EXPECT_EQ(*line->find("event"), json::Value("early_failure"));
  EXPECT_EQ(*line->find("sessionId"), json::Value("uninitialized"));
  EXPECT_EQ(echoed.find("early_info"), std::string::npos);
  EXPECT_TRUE(log.flush(std::chrono::seconds(1)));  // no writer: true at once

  TemporaryDirectory directory;
  log.init(directory.path());
  EXPECT_TRUE(flushed_log_lines(log).empty());
  EXPECT_EQ(log.configuration().dropped_events, 0u);
}

TEST(DiagnosticEvent, CapsTheMessageAndReplacesOversizedFields) {
  TemporaryDirectory directory;
  DiagnosticLog log;
  log.init(directory.path());
  log.emit(DiagnosticLevel::info, "app", "long_message", std::string(4'001, 'm'), nullptr);
  json::Object big;
  for (int i = 0; i < 35; ++i) big.insert_or_assign("part" + std::to_string(i), std::string(1'990, 'x'));
  const json::Value fields(big);
  log.emit(DiagnosticLevel::info, "app", "big_fields", "Big.", fields);
  const auto lines = flushed_log_lines(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].find("message")->as_string(), std::string(4'000, 'm') + "\u2026 [truncated 1 characters]");

  const json::Value& record = lines[1];
  EXPECT_EQ(member_names(record), kRecordMembers);
  const std::string line = json::write(record);
  const json::Value omitted = *record.find("fields");
  // The first serialisation differed from this line only in the fields member.
  const std::size_t original =
      line.size() - json::write(omitted).size() + json::write(bound_diagnostic_value(fields, 0)).size();
  EXPECT_GT(original, 65'536u);
  EXPECT_EQ(json::write(omitted), R"({"diagnosticFieldsOmitted":true,"reason":"serialized_event_exceeded_limit",)"
                                  R"("originalBytes":)" + std::to_string(original) + R"(,"maximumBytes":65536})");
}

TEST(DiagnosticEvent, CountsDropsAndReportsThemAfterTheNextAcceptedLine) {
  testing::WriterGate gate;
  TemporaryDirectory directory;
  DiagnosticLog log({.expiry_time = nullptr, .before_writer_message = gate.hook()});
  log.init(directory.path());
  const auto emit = [&](const std::string& code) {
    log.emit(DiagnosticLevel::info, "app", code, "m", nullptr);
  };

  emit("held");
  gate.wait_until_taken(1);  // the writer holds "held"; the queue is empty
  for (std::size_t i = 0; i < kDiagnosticQueueCapacity; ++i) emit("fill");
  for (int i = 0; i < 3; ++i) emit("lost");
  EXPECT_EQ(log.dropped_events(), 3u);
  EXPECT_EQ(log.configuration().dropped_events, 3u);

  gate.let_through(1);
  gate.wait_until_taken(2);  // one free slot: the line goes in, its warning does not
  emit("warning_refused");
  EXPECT_EQ(log.dropped_events(), 3u);

  gate.let_through(2);
  gate.wait_until_taken(4);  // two free slots: the line and its warning
  emit("reported");
  EXPECT_EQ(log.dropped_events(), 0u);

  gate.open();
  const auto lines = flushed_log_lines(log);
  ASSERT_EQ(lines.size(), 1u + kDiagnosticQueueCapacity + 1u + 2u);
  EXPECT_EQ(*lines[lines.size() - 4].find("event"), json::Value("fill"));
  EXPECT_EQ(*lines[lines.size() - 3].find("event"), json::Value("warning_refused"));
  EXPECT_EQ(*lines[lines.size() - 2].find("event"), json::Value("reported"));
  const json::Value& warning = lines.back();
  EXPECT_EQ(member_names(warning),
            (std::vector<std::string>{"schemaVersion", "timestampMs", "level", "target", "event", "message",
                                      "fields", "application", "version", "platform"}));
  EXPECT_EQ(*warning.find("level"), json::Value("warn"));
  EXPECT_EQ(*warning.find("target"), json::Value("tamrel.diagnostics.writer"));
  EXPECT_EQ(*warning.find("event"), json::Value("diagnostic_events_dropped"));
  EXPECT_EQ(*warning.find("message"),
            json::Value("Diagnostic events were dropped because the bounded writer queue was full."));
  EXPECT_EQ(json::write(*warning.find("fields")), R"({"droppedEvents":3})");
}

TEST(DiagnosticEvent, AnnouncesAGoneWriterForErrorsOnly) {
  TemporaryDirectory directory;
  DiagnosticLog log;
  log.init(directory.path());
  log.shutdown();
  EXPECT_FALSE(log.flush(std::chrono::seconds(5)));  // the writer has ended
  ::testing::internal::CaptureStderr();
  log.emit(DiagnosticLevel::warn, "app", "warned", "m", nullptr);
  const std::string after_warning = ::testing::internal::GetCapturedStderr();
  ::testing::internal::CaptureStderr();
  log.emit(DiagnosticLevel::error, "app", "failed", "m", nullptr);
  const std::string after_error = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(after_warning.find("tamrel diagnostic writer is unavailable"), std::string::npos);
  EXPECT_TRUE(after_error.ends_with("\ntamrel diagnostic writer is unavailable\n")) << after_error;
  EXPECT_EQ(log.dropped_events(), 0u);
}

TEST(DiagnosticEvent, AppShorthandsUseTheAppTargetAndNoFields) {
  testing::DiagnosticLogCapture capture;
  log_app_info("app_ready", "The application is ready.");
  log_app_error("app_failed", "The application failed.");
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(*lines[0].find("target"), json::Value("tamrel.app"));
  EXPECT_EQ(*lines[0].find("level"), json::Value("info"));
  EXPECT_EQ(*lines[0].find("fields"), json::Value());
  EXPECT_EQ(*lines[0].find("message"), json::Value("The application is ready."));
  EXPECT_EQ(*lines[1].find("level"), json::Value("error"));
  EXPECT_EQ(*lines[1].find("event"), json::Value("app_failed"));
}

TEST(DiagnosticEvent, FailingClockGivesTimestampZero) {
  platform::FakeWallClock clock;
  clock.fail_with("The system clock is unavailable.");
  platform::ScopedWallClock installed(clock);
  TemporaryDirectory directory;
  DiagnosticLog log;
  log.init(directory.path());
  EXPECT_EQ(log.session_id(), "0-" + std::to_string(::getpid()));
  log.emit(DiagnosticLevel::info, "app", "no_clock", "m", nullptr);
  const auto lines = flushed_log_lines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(*lines[0].find("timestampMs"), json::Value(0));

  // A clock before the epoch gives the run identifier 0 as well.
  clock.set(-5'000);
  DiagnosticLog second;
  second.init(directory.path() / "second");
  EXPECT_EQ(second.session_id(), "0-" + std::to_string(::getpid()));
}

}  // namespace
}  // namespace tamrel
