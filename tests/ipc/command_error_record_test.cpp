// The error record: its JSON form, and the mappers that log a lower-level failure's text and
// answer a fixed record, also when the diagnostic filter drops their event.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>

#include "base/json/json.h"
#include "database/sqlite/sqlite_error.h"
#include "database/sqlite_error_mapping.h"
#include "diagnostic_log_capture.h"
#include "ipc/command_error_record.h"
#include "logging/diagnostic_filter.h"

namespace tamrel {
namespace {

TEST(CommandErrorRecord, JsonFormHoldsCodeThenMessageAndNothingElse) {
  const CommandError error = new_command_error("file_error", "Say \"why\".");
  EXPECT_EQ(error, CommandError("file_error", "Say \"why\"."));
  EXPECT_EQ(command_error_json(error), R"({"code":"file_error","message":"Say \"why\"."})");
  std::string out = "[";
  write_command_error_json(out, error);
  EXPECT_EQ(out, R"([{"code":"file_error","message":"Say \"why\"."})");
  EXPECT_EQ(command_error_debug_text(error), R"(CommandError { code: "file_error", message: "Say \"why\"." })");
}

struct MapperCase {
  const char* name;
  std::function<CommandError()> map;
  CommandError expected;
  const char* target;
  const char* event;
  const char* message;
  json::Object fields;
};

std::vector<MapperCase> mapper_cases() {
  const CommandError serialization("serialization_error", "The card content could not be read or saved.");
  const char* serialization_message = "Structured application data could not be encoded or decoded.";
  return {
      {"decode failure", [] { return json_error_to_app_error(json::parse("[1,").error()); }, serialization,
       "tamrel.serialization", "serialization_failed", serialization_message,
       json::Object{{"serializationError", "EOF while parsing a value at line 1 column 3"}}},
      {"failure as text", [] { return serialization_message_to_app_error("key must be a string"); }, serialization,
       "tamrel.serialization", "serialization_failed", serialization_message,
       json::Object{{"serializationError", "key must be a string"}}},
      {"file failure", [] { return map_file_error(std::make_error_code(std::errc::no_such_file_or_directory)); },
       CommandError("file_error", "The file operation failed. See the tamrel diagnostic log for details."),
       "tamrel.filesystem.operation", "file_operation_failed", "A local file operation failed.",
       json::Object{{"ioError", "No such file or directory"}}},
      {"SQLite failure",
       [] { return database::map_sqlite_error("database_operation_failed", "step=read", sqlite::SqliteError::no_row()); },
       CommandError("database_error", "The local database operation failed. See the tamrel diagnostic log for details."),
       "tamrel.database.operation", "database_operation_failed", "A local SQLite operation failed.",
       json::Object{{"context", "step=read"}, {"sqliteError", sqlite::SqliteError::no_row().display_text()}}},
  };
}

TEST(CommandErrorRecord, MappersLogTheDetailAndAnswerAFixedSentence) {
  for (const MapperCase& c : mapper_cases()) {
    testing::DiagnosticLogCapture log;
    EXPECT_EQ(c.map(), c.expected) << c.name;
    const auto events = log.events(c.event);
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(*events[0].find("level"), json::Value("error")) << c.name;
    EXPECT_EQ(*events[0].find("target"), json::Value(c.target)) << c.name;
    EXPECT_EQ(*events[0].find("message"), json::Value(c.message)) << c.name;
    EXPECT_EQ(json::write(*events[0].find("fields")), json::write(json::Value(c.fields))) << c.name;
    std::vector<std::string> keys;
    for (const auto& [key, value] : events[0].find("fields")->as_object()) keys.push_back(key);
    std::vector<std::string> expected_keys;
    for (const auto& [key, value] : c.fields) expected_keys.push_back(key);
    EXPECT_EQ(keys, expected_keys) << c.name;
  }
}

TEST(CommandErrorRecord, MappersAnswerWithTheFilterOff) {
  ASSERT_TRUE(apply_diagnostic_filter("off").has_value());
  testing::DiagnosticLogCapture log;
  for (const MapperCase& c : mapper_cases()) EXPECT_EQ(c.map(), c.expected) << c.name;
  ASSERT_TRUE(apply_diagnostic_filter("info").has_value());
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tamrel
