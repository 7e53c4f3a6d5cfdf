// Front-end events: fallbacks for codes and targets, the stack as a field, the level words,
// batch limits, refusals in order, and strict decoding of the three input records.
#include "logging/webview_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"

namespace tamrel {
namespace {

using testing::TemporaryDirectory;

WebviewDiagnosticEventInput event_of(std::string level, std::string target, std::string code,
                                     std::string message = "m", std::optional<std::string> stack = std::nullopt,
                                     json::Value fields = {}) {
  return {std::move(level), std::move(target), std::move(code), std::move(message), std::move(stack),
          std::move(fields)};
}

class WebviewDiagnostics : public ::testing::Test {
 protected:
  WebviewDiagnostics() {
    log_.init(directory_.path());
    EXPECT_TRUE(log_.filters().apply("trace").has_value());
  }
  std::vector<json::Value> lines() { return testing::flushed_log_lines(log_); }

  TemporaryDirectory directory_;
  DiagnosticLog log_;
};

TEST_F(WebviewDiagnostics, LogsEachEventWithItsFallbacks) {
  const std::string target_125(125, 't');
  const struct {
    WebviewDiagnosticEventInput event;
    std::string level;
    std::string target;
    std::string code;
  } cases[] = {
      {event_of(" WARNING ", "ui", "x"), "warn", "tamrel.ui", "x"},
      {event_of("Trace", "ui", "x"), "trace", "tamrel.ui", "x"},
      {event_of("error", "ui", "Load Failed"), "error", "tamrel.ui", "webview_error"},
      {event_of("info", "ui", "chart-render"), "info", "tamrel.ui", "chart_render"},
      {event_of("info", "ui", std::string(97, 'c')), "info", "tamrel.ui", "webview_error"},
      {event_of("info", "Library::Workbench", "x"), "info", "tamrel.library.workbench", "x"},
      {event_of("info", "  ", "x"), "info", "tamrel.frontend.webview", "x"},
      {event_of("info", "screen/path", "x"), "info", "tamrel.frontend.webview", "x"},
      {event_of("info", target_125, "x"), "info", "tamrel.app", "x"},  // valid here, too long with the prefix
  };
  for (const auto& c : cases) ASSERT_TRUE(record_webview_diagnostic_event(log_, c.event).has_value());
  const auto written = lines();
  ASSERT_EQ(written.size(), std::size(cases));
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(*written[i].find("level"), json::Value(cases[i].level)) << i;
    EXPECT_EQ(*written[i].find("target"), json::Value(cases[i].target)) << i;
    EXPECT_EQ(*written[i].find("event"), json::Value(cases[i].code)) << i;
    EXPECT_EQ(*written[i].find("fields"), json::Value::object()) << i;
  }
}

TEST_F(WebviewDiagnostics, CarriesTheStackAsABoundedField) {
  std::string stack;
  for (int i = 1; i <= 500; ++i) stack += "frame" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) + "\n";
  ASSERT_EQ(stack.size(), 5'000u);
  ASSERT_TRUE(record_webview_diagnostic(log_, WebviewDiagnosticInput{"Render-Failed", "Boom.", stack}).has_value());
  ASSERT_TRUE(record_webview_diagnostic(log_, WebviewDiagnosticInput{"no_stack", "Plain.", std::nullopt}).has_value());
  json::Object with_stack_member{{"a", 1}, {"stack", "old"}, {"b", 2}};
  ASSERT_TRUE(record_webview_diagnostic_event(
                  log_, event_of("info", "ui", "replaced", "m", "new", json::Value(with_stack_member)))
                  .has_value());
  ASSERT_TRUE(record_webview_diagnostic_event(
                  log_, event_of("info", "ui", "appended", "m", "new", json::Value(json::Object{{"a", 1}})))
                  .has_value());

  const auto written = lines();
  ASSERT_EQ(written.size(), 4u);
  std::string expected_stack = stack.substr(0, 2'000);
  std::replace(expected_stack.begin(), expected_stack.end(), '\n', ' ');
  expected_stack += "\u2026 [truncated 3000 characters]";
  EXPECT_EQ(*written[0].find("level"), json::Value("error"));
  EXPECT_EQ(*written[0].find("target"), json::Value("tamrel.frontend.webview"));
  EXPECT_EQ(*written[0].find("event"), json::Value("render_failed"));
  EXPECT_EQ(*written[0].find("fields"), json::Value(json::Object{{"stack", expected_stack}}));
  EXPECT_EQ(json::write(*written[1].find("fields")), "{}");
  EXPECT_EQ(*written[1].find("level"), json::Value("error"));
  EXPECT_EQ(*written[1].find("target"), json::Value("tamrel.frontend.webview"));
  EXPECT_EQ(json::write(*written[2].find("fields")), R"({"a":1,"stack":"new","b":2})");
  EXPECT_EQ(json::write(*written[3].find("fields")), R"({"a":1,"stack":"new"})");
}

TEST_F(WebviewDiagnostics, LogsBatchesInOrderWithinTheirLimits) {
  WebviewDiagnosticBatchInput batch;
  for (int i = 0; i < 32; ++i) batch.events.push_back(event_of("info", "ui", "e" + std::to_string(i)));
  ASSERT_EQ(record_webview_diagnostic_batch(log_, batch).value(), json::Value());
  auto written = lines();
  ASSERT_EQ(written.size(), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(*written[i].find("event"), json::Value("e" + std::to_string(i)));

  batch.events.push_back(event_of("info", "ui", "e32"));
  EXPECT_EQ(record_webview_diagnostic_batch(log_, batch).error(),
            CommandError("diagnostic_batch_too_large", "A diagnostic batch can contain at most 32 events."));
  const WebviewDiagnosticBatchInput heavy{{event_of("info", "ui", "heavy", std::string(70'000, 'm'))}};
  EXPECT_EQ(record_webview_diagnostic_batch(log_, heavy).error(),
            CommandError("diagnostic_batch_too_large",
                         "A diagnostic batch can contain at most 65536 encoded bytes."));
  EXPECT_EQ(record_webview_diagnostic_batch(log_, WebviewDiagnosticBatchInput{}).value(), json::Value());
  EXPECT_EQ(lines().size(), 32u);  // none of these logged anything

  // A long message within the byte limit is cut by the log itself.
  ASSERT_TRUE(record_webview_diagnostic_batch(
                  log_, WebviewDiagnosticBatchInput{{event_of("info", "ui", "long", std::string(4'500, 'm'))}})
                  .has_value());
  written = lines();
  EXPECT_EQ(written.back().find("message")->as_string(),
            std::string(4'000, 'm') + "\u2026 [truncated 500 characters]");
}

TEST_F(WebviewDiagnostics, MeasuresTheBatchAsItsEventEncoding) {
  WebviewDiagnosticBatchInput batch{
      {event_of("info", "ui", "x", "m", std::nullopt, json::Value(json::Object{{"k", 1}}))}};
  EXPECT_EQ(json::encode(batch.events),
            R"([{"level":"info","target":"ui","event":"x","message":"m","stack":null,"fields":{"k":1}}])");
  // Just at the limit passes, one byte more is refused.
  const std::size_t overhead =
      json::encode(WebviewDiagnosticBatchInput{{event_of("info", "ui", "x", "")}}.events).size();
  const WebviewDiagnosticBatchInput at_limit{{event_of("info", "ui", "x", std::string(65'536 - overhead, 'm'))}};
  EXPECT_TRUE(record_webview_diagnostic_batch(log_, at_limit).has_value());
  const WebviewDiagnosticBatchInput over_limit{{event_of("info", "ui", "x", std::string(65'537 - overhead, 'm'))}};
  EXPECT_FALSE(record_webview_diagnostic_batch(log_, over_limit).has_value());
}

TEST_F(WebviewDiagnostics, RefusesBadFieldsAndLevelsBeforeLogging) {
  const CommandError fields_error("invalid_diagnostic_fields", "Diagnostic event fields must be a JSON object.");
  const CommandError level_error("invalid_diagnostic_level",
                                 "Diagnostic events must use error, warn, info, debug, or trace.");
  const struct {
    WebviewDiagnosticEventInput event;
    CommandError error;
  } cases[] = {
      {event_of("info", "ui", "x", "m", std::nullopt, json::Value(json::Array{})), fields_error},
      {event_of("info", "ui", "x", "m", std::nullopt, json::Value("text")), fields_error},
      {event_of("off", "ui", "x"), level_error},
      {event_of("", "ui", "x"), level_error},
      {event_of("fatal", "ui", "x"), level_error},
      {event_of("off", "ui", "x", "m", std::nullopt, json::Value(3)), fields_error},  // fields error wins
  };
  for (const auto& c : cases) EXPECT_EQ(record_webview_diagnostic_event(log_, c.event).error(), c.error);
  EXPECT_TRUE(lines().empty());

  const WebviewDiagnosticBatchInput batch{{event_of("info", "ui", "first"),
                                      event_of("info", "ui", "second", "m", std::nullopt, json::Value(json::Array{})),
                                      event_of("info", "ui", "third")}};
  EXPECT_EQ(record_webview_diagnostic_batch(log_, batch).error(), fields_error);
  const auto written = lines();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(*written[0].find("event"), json::Value("first"));
}

TEST(WebviewDiagnosticInput, DecodesStrictly) {
  const auto event = json::decode_text<WebviewDiagnosticEventInput>(
      R"({"fields":{"a":[1]},"message":"m","event":"e","target":"t","level":"info","stack":null})");
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->stack, std::nullopt);
  EXPECT_EQ(json::write(event->fields), R"({"a":[1]})");
  const auto no_fields = json::decode_text<WebviewDiagnosticEventInput>(
      R"({"message":"m","event":"e","target":"t","level":"info","fields":null})");
  ASSERT_TRUE(no_fields.has_value());
  EXPECT_TRUE(no_fields->fields.is_null());
  // Any JSON value decodes as fields; the body refuses what is not an object.
  EXPECT_TRUE(json::decode_text<WebviewDiagnosticEventInput>(
                  R"({"message":"m","event":"e","target":"t","level":"info","fields":[]})")
                  .has_value());

  const struct {
    std::string text;
    std::string reason;
  } refused[] = {
      {R"({"event":"e"})", "missing field `message`"},
      {R"({"event":"e","message":"m","extra":1})", "unknown field `extra`, expected one of `event`, `message`, `stack`"},
      {R"({"event":"e","message":"m","message":"n"})", "duplicate field `message`"},
      {R"({"event":"e","message":7})", "invalid type: integer `7`, expected a string"},
  };
  for (const auto& r : refused) {
    const auto report = json::decode_text<WebviewDiagnosticInput>(r.text);
    ASSERT_FALSE(report.has_value()) << r.text;
    EXPECT_EQ(report.error().reason, r.reason) << r.text;
  }
  EXPECT_FALSE(json::decode_text<WebviewDiagnosticBatchInput>(R"({"events":{}})").has_value());
  EXPECT_FALSE(json::decode_text<WebviewDiagnosticBatchInput>(R"({"events":[{"level":"info"}]})").has_value());
  EXPECT_TRUE(json::decode_text<WebviewDiagnosticBatchInput>(R"({"events":[]})").has_value());
}

}  // namespace
}  // namespace tamrel
