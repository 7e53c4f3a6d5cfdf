// Argument extraction: the shell's texts for missing keys, undecodable values, bytes bodies and
// missing state; asynchronous commands that take their input raw, decode it after their own
// admission and answer a decoding failure as "serialization_error".
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "command_test_support.h"
#include "diagnostic_log_capture.h"
#include "ipc/command_error_record.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {
namespace {

using testing::CommandHarness;
using testing::Gate;

struct Probe {
  std::string name;
  std::optional<std::int64_t> count;
  friend bool operator==(const Probe&, const Probe&) = default;
};

constexpr auto describe_json(json::For<Probe>) {
  return json::record<Probe>("Probe", json::required("name", &Probe::name), json::optional("count", &Probe::count));
}

struct Thing {
  std::string word = "thing";
};

// Holds the asynchronous task inside its extraction until the test opens the gate.
struct GateParameter {
  Gate* gate;
  using Extracted = int;
  std::expected<int, std::string> extract(const ArgumentSource&) const {
    gate->pass();
    return 0;
  }
};

constexpr CommandRow kRows[] = {
    {.name = "sync_args"},
    {.name = "sync_state"},
    {.name = "async_input", .kind = CommandKind::asynchronous, .own_admission = OwnAdmission::ordinary},
    {.name = "async_extracting", .kind = CommandKind::asynchronous, .decodes_input_in_extraction = true},
    {.name = "async_state", .kind = CommandKind::asynchronous, .own_admission = OwnAdmission::ordinary},
    {.name = "async_held", .kind = CommandKind::asynchronous, .own_admission = OwnAdmission::ordinary},
};

Result<json::Value> echo_probe(const Probe& probe) { return json::to_value(probe); }

void register_arms(CommandArmRegistry& registry, Gate& gate) {
  add_synchronous_arm(
      registry, "sync_args", CommandStatus::implemented,
      [](const std::string& document_id, std::optional<std::uint64_t> limit, const Probe& probe) -> Result<json::Value> {
        json::Object answer;
        answer.insert_or_assign("documentId", document_id);
        answer.insert_or_assign("limit", limit ? json::Value::from_u64(*limit) : json::Value());
        answer.insert_or_assign("name", probe.name);
        return json::Value(std::move(answer));
      },
      argument<std::string>("documentId"), argument<std::optional<std::uint64_t>>("limit"), argument<Probe>("input"));
  add_synchronous_arm(
      registry, "sync_state", CommandStatus::implemented,
      [](const Thing& thing, CommandHost&) -> Result<std::string> { return thing.word; }, state<Thing>("thing"),
      host());
  add_asynchronous_arm<Probe>(registry, "async_input", CommandStatus::implemented, echo_probe);
  add_asynchronous_arm<Probe>(registry, "async_extracting", CommandStatus::implemented, echo_probe);
  add_asynchronous_arm<NoInput>(
      registry, "async_state", CommandStatus::implemented,
      [](const Thing& thing) -> Result<std::string> { return thing.word; }, state<Thing>("thing"));
  add_asynchronous_arm<Probe>(
      registry, "async_held", CommandStatus::implemented, [](const Probe& probe, int) { return echo_probe(probe); },
      GateParameter{&gate});
}

InvokeAnswer text_rejection(std::string_view text) {
  std::string body;
  json::append_string(body, text);
  return InvokeAnswer{.kind = InvokeAnswerKind::rejected, .body = body};
}

InvokeAnswer resolved(std::string body) { return InvokeAnswer{.kind = InvokeAnswerKind::resolved, .body = std::move(body)}; }

TEST(ArgumentExtraction, SynchronousArmsAnswerTheShellsTextsAndIgnoreOtherMembers) {
  Gate gate;
  CommandHarness harness(kRows, [&](CommandArmRegistry& registry) { register_arms(registry, gate); });
  const struct {
    const char* body;
    InvokeAnswer expected;
  } cases[] = {
      {"{}", text_rejection("invalid args `documentId` for command `sync_args`: command sync_args missing "
                            "required key documentId")},
      {"[1]", text_rejection("invalid args `documentId` for command `sync_args`: command sync_args missing "
                             "required key documentId")},
      {R"({"documentId":5})",
       text_rejection("invalid args `documentId` for command `sync_args`: invalid type: integer `5`, expected a string")},
      {R"({"documentId":"d","limit":-1,"input":{"name":"n"}})",
       text_rejection("invalid args `limit` for command `sync_args`: invalid value: integer `-1`, expected u64")},
      {R"({"documentId":"d","limit":2.0})",
       text_rejection("invalid args `limit` for command `sync_args`: invalid type: floating point `2.0`, expected u64")},
      {R"({"documentId":"d"})",
       text_rejection("invalid args `input` for command `sync_args`: command sync_args missing required key input")},
      {R"({"documentId":"d","input":{"name":"n","extra":1}})",
       text_rejection("invalid args `input` for command `sync_args`: unknown field `extra`, expected `name` or `count`")},
      {R"({"input":{"name":"n"},"documentId":"d","other":[1,2]})",
       resolved(R"({"documentId":"d","limit":null,"name":"n"})")},
      {R"({"documentId":"d","limit":null,"input":{"name":"n"}})",
       resolved(R"({"documentId":"d","limit":null,"name":"n"})")},
      {R"({"documentId":"d","limit":7,"input":{"name":"n"}})", resolved(R"({"documentId":"d","limit":7,"name":"n"})")},
  };
  for (const auto& c : cases) EXPECT_EQ(harness.call("sync_args", c.body), c.expected) << c.body;

  harness.invoke_with_body("bytes", "sync_args", RawBody{"abc"});
  EXPECT_EQ(harness.answers().wait_for("bytes"),
            text_rejection("invalid args `documentId` for command `sync_args`: command sync_args expected a value for "
                           "key documentId but the IPC call used a bytes payload"));
}

TEST(ArgumentExtraction, MissingStateIsNamedAndNeverWaitedFor) {
  Gate gate;
  CommandHarness harness(kRows, [&](CommandArmRegistry& registry) { register_arms(registry, gate); });
  EXPECT_EQ(harness.call("sync_state"), text_rejection("state `thing` is not available for command `sync_state`"));
  EXPECT_EQ(harness.call("async_state"), text_rejection("state `thing` is not available for command `async_state`"));
  ASSERT_TRUE(harness.states().publish(Thing{}).has_value());
  EXPECT_EQ(harness.call("sync_state"), resolved("\"thing\""));
  EXPECT_EQ(harness.call("async_state"), resolved("\"thing\""));
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

TEST(ArgumentExtraction, AsynchronousInputIsTakenRawAndDecodedInTheTask) {
  Gate gate;
  CommandHarness harness(kRows, [&](CommandArmRegistry& registry) { register_arms(registry, gate); });
  const InvokeAnswer serialization = testing::rejection(
      CommandError("serialization_error", "The card content could not be read or saved."));

  EXPECT_EQ(harness.call("async_input"),
            text_rejection("invalid args `input` for command `\"async_input\"`: command \"async_input\" missing "
                           "required key input"));
  harness.invoke_with_body("bytes", "async_input", RawBody{"abc"});
  EXPECT_EQ(harness.answers().wait_for("bytes"),
            text_rejection("invalid args `input` for command `\"async_input\"`: command \"async_input\" expected a "
                           "value for key input but the IPC call used a bytes payload"));

  testing::DiagnosticLogCapture log;
  EXPECT_EQ(harness.call("async_input", R"({"input":{"name":5}})"), serialization);
  const auto failures = log.events("serialization_failed");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(*failures[0].find("fields"),
            json::Value(json::Object{{"serializationError", "invalid type: integer `5`, expected a string"}}));
  EXPECT_EQ(*failures[0].find("target"), json::Value("tamrel.serialization"));

  EXPECT_EQ(harness.call("async_input", R"({"input":null})"), serialization);
  EXPECT_EQ(harness.call("async_input", R"({"input":{"name":"n","count":3},"libraryGeneration":0})"),
            resolved(R"({"name":"n","count":3})"));
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

TEST(ArgumentExtraction, TwoAsynchronousCommandsDecodeDuringExtraction) {
  Gate gate;
  CommandHarness harness(kRows, [&](CommandArmRegistry& registry) { register_arms(registry, gate); });
  EXPECT_EQ(harness.call("async_extracting"),
            text_rejection("invalid args `input` for command `async_extracting`: command async_extracting missing "
                           "required key input"));
  EXPECT_EQ(harness.call("async_extracting", R"({"input":{"name":5}})"),
            text_rejection("invalid args `input` for command `async_extracting`: invalid type: integer `5`, expected "
                           "a string"));
  EXPECT_EQ(harness.call("async_extracting", R"({"input":{"name":"n"}})"), resolved(R"({"name":"n","count":null})"));
}

TEST(ArgumentExtraction, AStaleGenerationWinsOverUndecodableInput) {
  Gate gate;
  CommandHarness harness(kRows, [&](CommandArmRegistry& registry) { register_arms(registry, gate); });
  harness.invoke("held", "async_held", R"({"input":{"name":5},"libraryGeneration":0})");
  gate.wait_for_holders(1);
  // The handler's admission ended when the arm handed the call to its task, so the restore can
  // activate a new library while the task still waits.
  auto restore = begin_library_restore_session(harness.session(), 0);
  ASSERT_TRUE(restore.has_value());
  ASSERT_EQ(finish_library_restore(*restore, true), Result<std::uint64_t>(1));
  gate.open();
  EXPECT_EQ(testing::code_of(harness.answers().wait_for("held")), "library_generation_changed");
  EXPECT_EQ(harness.in_flight_after_settling(0), 0u);
}

}  // namespace
}  // namespace tamrel
