// Decode-only arms follow their row's kind: synchronous and inline rows, and asynchronous rows
// that decode during extraction, answer the shell's text on bad input; other asynchronous rows
// answer "serialization_error" after their own admission; a record that decodes answers the
// interim record. Each arm is `decode-only` and declares its record in the catalog.
#include <gtest/gtest.h>

#include <string>

#include "command_test_support.h"
#include "ipc/command_error_record.h"
#include "ipc/dispatch/command_arms.h"
#include "tutor/tutor_inputs.h"

namespace tamrel {
namespace {

constexpr CommandRow kRows[] = {
    {.name = "sync_speak"},
    {.name = "inline_speak", .kind = CommandKind::inline_arm},
    {.name = "async_speak", .kind = CommandKind::asynchronous, .own_admission = OwnAdmission::ordinary},
    {.name = "async_extracting_speak", .kind = CommandKind::asynchronous, .decodes_input_in_extraction = true},
};

void register_arms(CommandArmRegistry& registry) {
  for (const CommandRow& row : kRows) add_decode_only_arm<SpeakTutorReplyInput>(registry, row.name);
}

InvokeAnswer text_rejection(std::string_view text) {
  std::string body;
  json::append_string(body, text);
  return InvokeAnswer{.kind = InvokeAnswerKind::rejected, .body = body};
}

TEST(DecodeOnlyArms, EachRowKindAnswersItsOwnWay) {
  testing::CommandHarness harness(kRows, register_arms);
  const InvokeAnswer interim = testing::rejection(command_layer_errors::unavailable_in_this_build());
  const InvokeAnswer serialization =
      testing::rejection(CommandError("serialization_error", "The card content could not be read or saved."));
  const char* good = R"({"input":{"turnId":"t","piece":2}})";
  const char* bad = R"({"input":{"turnId":"t","piece":-1}})";
  const std::string bad_text = "invalid value: integer `-1`, expected usize";

  EXPECT_EQ(harness.call("sync_speak", good), interim);
  EXPECT_EQ(harness.call("sync_speak", bad), text_rejection("invalid args `input` for command `sync_speak`: " + bad_text));
  EXPECT_EQ(harness.call("inline_speak", good), interim);
  EXPECT_EQ(harness.call("inline_speak", "{}"),
            text_rejection("invalid args `input` for command `inline_speak`: command inline_speak missing required key "
                           "input"));
  EXPECT_EQ(harness.call("async_extracting_speak", good), interim);
  EXPECT_EQ(harness.call("async_extracting_speak", bad),
            text_rejection("invalid args `input` for command `async_extracting_speak`: " + bad_text));
  EXPECT_EQ(harness.call("async_speak", good), interim);
  EXPECT_EQ(harness.call("async_speak", bad), serialization);
  EXPECT_EQ(harness.call("async_speak", R"({"input":null})"), serialization);
  EXPECT_EQ(harness.call("async_speak", "{}"),
            text_rejection("invalid args `input` for command `\"async_speak\"`: command \"async_speak\" missing "
                           "required key input"));
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

TEST(DecodeOnlyArms, StatusAndCatalog) {
  CommandTable table(kRows);
  CommandArmRegistry registry(table);
  register_arms(registry);
  const InputRecordDeclaration* record = registry.input_records().find("SpeakTutorReplyInput");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->keys, (std::vector<std::string>{"turnId", "piece"}));
  EXPECT_EQ(record->commands.size(), 4u);
  for (const CommandRow& row : kRows) {
    EXPECT_EQ(registry.status_of(row.name), CommandStatus::decode_only) << row.name;
    EXPECT_EQ(registry.input_records().of_command(row.name), record) << row.name;
  }
  EXPECT_EQ(record->decode(*json::parse(R"(["t",3])")), R"({"turnId":"t","piece":3})");
}

}  // namespace
}  // namespace tamrel
