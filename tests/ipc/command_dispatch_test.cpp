// The dispatcher over the program's table: exact names, the table's shape, the wiring that gives
// every row an arm, registration mistakes, the responder's one-answer rule, and the two inline
// arms against a library database.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/json/json.h"
#include "command_test_support.h"
#include "command_wiring.h"
#include "database/database.h"
#include "database/sqlite/connection.h"
#include "diagnostic_log_capture.h"
#include "documents/document_command_arms.h"
#include "ipc/command_error_record.h"
#include "ipc/dispatch/command_arms.h"
#include "ipc/dispatch/command_dispatcher.h"
#include "logging/panic_hook.h"
#include "platform/wall_clock.h"
#include "study_materials/study_target_command_arms.h"

namespace tamrel {
namespace {

using testing::AnswerBook;
using testing::CommandHarness;

// A host without lanes, for calling the dispatcher directly.
struct BareHost {
  ManagedStateRegistry states;
  TaskRuntime runtime{TaskRuntimeOptions{.asynchronous_command_threads = 2, .blocking_threads = 1}};
  CommandHost host{.states = states,
                   .events = {},
                   .session = LibrarySessionState::create(),
                   .asynchronous_tasks = runtime.asynchronous_commands(),
                   .blocking_tasks = runtime.blocking()};
};

TEST(CommandDispatch, NamesMatchExactlyByteForByte) {
  BareHost bare;
  const CommandDispatcher dispatcher(wire_native_command_arms());
  AnswerBook answers;
  for (const char* name : {"Get_deck", "get_deck ", "getDeck", " get_deck", "get_dec", "get_deck\n", ""}) {
    Invocation invocation{name, json::Value::object(), answers.responder_for(name)};
    EXPECT_FALSE(dispatch_native_command(dispatcher, invocation, bare.host)) << name;
    EXPECT_FALSE(invocation.responder.answered()) << name;
  }
  const InvokeAnswer unavailable = testing::rejection(command_layer_errors::unavailable_in_this_build());
  for (const char* name : {"delete_deck", "scan_device_pairing_qr_async"}) {
    Invocation invocation{name, json::Value::object(), answers.responder_for(name)};
    EXPECT_TRUE(dispatch_native_command(dispatcher, invocation, bare.host)) << name;
    EXPECT_EQ(answers.wait_for(name), unavailable) << name;
  }
}

TEST(CommandDispatch, TheProgramsTableHasItsShape) {
  const CommandTable& table = native_command_table();
  ASSERT_EQ(table.rows().size(), 316u);
  std::map<std::string, int> kinds;
  std::map<OwnAdmission, int> admissions;
  std::set<std::string> decoding_in_extraction;
  std::set<std::string> without_admission;
  for (const CommandRow& row : table.rows()) {
    const std::string name(row.name);
    ++kinds[std::string(command_kind_word(row.kind))];
    EXPECT_EQ(row.lane == ExecutorLane::controls, is_control_command(row.name)) << name;
    EXPECT_GE(name.size(), 8u) << name;
    EXPECT_LE(name.size(), 40u) << name;
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << name;
    EXPECT_FALSE(row.domain.empty()) << name;
    if (row.kind != CommandKind::asynchronous) {
      EXPECT_EQ(row.own_admission, OwnAdmission::none) << name;
      continue;
    }
    ++admissions[row.own_admission];
    if (row.decodes_input_in_extraction) decoding_in_extraction.insert(name);
    if (row.own_admission == OwnAdmission::none) without_admission.insert(name);
  }
  EXPECT_EQ(kinds, (std::map<std::string, int>{{"async", 65}, {"inline", 2}, {"sync", 249}}));
  EXPECT_EQ(admissions, (std::map<OwnAdmission, int>{
                            {OwnAdmission::none, 4}, {OwnAdmission::ordinary, 60}, {OwnAdmission::restore_exclusive, 1}}));
  EXPECT_EQ(decoding_in_extraction,
            (std::set<std::string>{"get_document_study_guide_canvas", "open_document_study_guide_pdf"}));
  EXPECT_EQ(without_admission, (std::set<std::string>{"get_document_study_guide_canvas", "get_lesson_slide_designs",
                                                      "open_document_study_guide_pdf", "wait_for_openrouter_sign_in"}));
  EXPECT_EQ(table.find("prepare_library_restore_async")->own_admission, OwnAdmission::restore_exclusive);
}

TEST(CommandDispatch, TheWiringGivesEveryRowAnArm) {
  const CommandArmRegistry arms = wire_native_command_arms();
  std::set<std::string> implemented;
  for (const CommandRow& row : arms.table().rows()) {
    EXPECT_NE(arms.arm_of(row.name), nullptr) << row.name;
    if (arms.status_of(row.name) == CommandStatus::implemented) implemented.insert(std::string(row.name));
  }
  EXPECT_EQ(implemented,
            (std::set<std::string>{"cancel_learning_task", "cancel_study_target_bundle", "clear_ui_checkpoint",
                                   "commit_editor_draft", "discard_editor_draft", "list_editor_drafts",
                                   "open_editor_draft", "save_editor_draft",
                                   "discard_collection_study_guide_overlay", "flush_diagnostics", "get_app_info",
                                   "get_device_voices", "get_diagnostic_configuration",
                                   "get_document_generation_progress", "get_library_session", "get_settings",
                                   "get_speech_input_status", "get_ui_checkpoint", "save_ui_checkpoint",
                                   "record_webview_diagnostic", "record_webview_diagnostic_batch", "save_settings",
                                   "set_diagnostic_filter", "preview_card_draft", "preview_question_draft",
                                   "create_deck", "get_deck", "list_decks", "update_deck",
                                   "set_deck_archived", "list_deck_card_summaries", "create_subject",
                                   "rename_subject", "delete_subject", "move_subject", "move_deck_to_subject",
                                   "get_subject_library", "get_deck_library_organization", "create_deck_folder",
                                   "update_deck_folder", "delete_deck_folder", "move_deck_folder",
                                   "move_deck_in_library"}));
}

TEST(CommandDispatch, RegistrationMistakesArePanics) {
  const auto noop = [](Invocation, CommandHost&) {};
  CommandArmRegistry registry(native_command_table());
  EXPECT_THROW(registry.add("no_such_command", CommandKind::synchronous, CommandStatus::implemented, noop), Panic);
  EXPECT_THROW(registry.add("import_image_set", CommandKind::synchronous, CommandStatus::implemented, noop), Panic);
  registry.add("get_deck", CommandKind::synchronous, CommandStatus::implemented, noop);
  EXPECT_THROW(registry.add("get_deck", CommandKind::synchronous, CommandStatus::implemented, noop), Panic);
  register_document_command_arms(registry);
  EXPECT_THROW(register_document_command_arms(registry), Panic);

  constexpr CommandRow twice[] = {{.name = "same_name"}, {.name = "same_name"}};
  EXPECT_THROW(CommandTable{twice}, Panic);
}

TEST(CommandDispatch, AResponderAnswersOnceWhateverCopyAnswers) {
  AnswerBook answers;
  Responder first = answers.responder_for("call");
  Responder second = first;
  EXPECT_TRUE(second.reject(command_layer_errors::queue_full()));
  EXPECT_FALSE(first.resolve_json("1"));
  EXPECT_FALSE(second.resolve_json("2"));
  EXPECT_TRUE(first.answered());
  first = Responder([](InvokeAnswer) {});
  second = first;
  EXPECT_EQ(answers.count("call"), 1u);
  EXPECT_EQ(answers.wait_for("call"), testing::rejection(command_layer_errors::queue_full()));
}

TEST(CommandDispatch, TheLastCopyOfAnUnansweredCallAnswersItOnce) {
  testing::DiagnosticLogCapture log;
  AnswerBook answers;
  {
    Responder kept = answers.responder_for("lost");
    { Responder dropped = kept; }
    EXPECT_EQ(answers.count("lost"), 0u);
  }
  ASSERT_EQ(answers.count("lost"), 1u);
  InvokeAnswer expected = testing::rejection(command_layer_errors::panicked());
  expected.lost = true;
  EXPECT_EQ(answers.wait_for("lost"), expected);
  const auto events = log.events("native_command_unanswered");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(*events[0].find("target"), json::Value("tamrel.ipc.execution"));
  EXPECT_EQ(*events[0].find("level"), json::Value("error"));

  { Responder answered = answers.responder_for("answered"); answered.resolve_json("true"); }
  EXPECT_EQ(answers.count("answered"), 1u);
  EXPECT_EQ(log.events("native_command_unanswered").size(), 1u);
}

TEST(CommandDispatch, ASyncArmThatNeverAnswersIsAnsweredWhenItsJobEnds) {
  constexpr CommandRow rows[] = {{.name = "forgets_to_answer"}};
  CommandHarness harness(rows, [](CommandArmRegistry& registry) {
    registry.add("forgets_to_answer", CommandKind::synchronous, CommandStatus::implemented,
                 [](Invocation, CommandHost&) {});
  });
  harness.invoke("forgotten", "forgets_to_answer");
  const InvokeAnswer answer = harness.answers().wait_for("forgotten");
  EXPECT_TRUE(answer.lost);
  EXPECT_EQ(testing::code_of(answer), "native_command_panicked");
}

// A library connection with the tables the inline arms read, in memory.
std::shared_ptr<database::Database> inline_arm_library() {
  auto connection = sqlite::open_in_memory_connection();
  EXPECT_TRUE(connection.has_value());
  EXPECT_TRUE(connection
                  ->exec_batch("CREATE TABLE documents (id TEXT PRIMARY KEY);"
                               "INSERT INTO documents VALUES ('0123456789abcdef0123456789abcdef');"
                               "CREATE TABLE study_targets (id TEXT PRIMARY KEY, target_kind TEXT, collection_id TEXT);"
                               "CREATE TABLE study_target_guide_overlays (id TEXT PRIMARY KEY, target_id TEXT, "
                               "state TEXT, revision INTEGER, updated_at INTEGER);"
                               "INSERT INTO study_targets VALUES ('t1', 'collection', 'c0000000000000000000000000000001');"
                               "INSERT INTO study_targets VALUES ('t2', 'document', 'c0000000000000000000000000000002');"
                               "INSERT INTO study_target_guide_overlays VALUES "
                               "('a0000000000000000000000000000001', 't1', 'active', 4, 10);"
                               "INSERT INTO study_target_guide_overlays VALUES "
                               "('a0000000000000000000000000000002', 't2', 'active', 1, 10);")
                  .has_value());
  return std::make_shared<database::Database>(std::move(*connection));
}

std::string overlay_row(const database::Database& library, std::string_view id) {
  auto row = database::with_connection(library, [&](sqlite::Connection& connection) -> Result<std::string> {
    auto text = sqlite::query_single_value(
        connection, "SELECT state || ' ' || revision || ' ' || updated_at FROM study_target_guide_overlays WHERE id = ?1",
        &sqlite::Statement::read_text, id);
    if (!text) return fail("test", text.error().display_text());
    return *text;
  });
  return row ? *row : row.error().message;
}

constexpr CommandRow kInlineRows[] = {
    {.name = "get_document_generation_progress", .kind = CommandKind::inline_arm},
    {.name = "discard_collection_study_guide_overlay", .kind = CommandKind::inline_arm},
};

void register_inline_arms(CommandArmRegistry& registry) {
  register_document_command_arms(registry);
  register_study_target_command_arms(registry);
}

TEST(CommandDispatch, TheProgressQueryChecksTheIdentifierBeforeTheDatabase) {
  CommandHarness harness(kInlineRows, register_inline_arms);
  const std::string command = "get_document_generation_progress";
  EXPECT_EQ(harness.call(command, R"({"documentId":"0123456789abcdef0123456789abcdef"})").body,
            "\"state `database` is not available for command `get_document_generation_progress`\"");

  // A library without the documents table: any query would fail, so an identifier refusal shows
  // that nothing was asked of it.
  auto empty = sqlite::open_in_memory_connection();
  ASSERT_TRUE(empty.has_value());
  ASSERT_TRUE(harness.states().publish(database::Database(std::move(*empty))).has_value());
  for (const char* id : {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeg", ""}) {
    EXPECT_EQ(harness.call(command, std::string(R"({"documentId":")") + id + "\"}"),
              testing::rejection(CommandError("invalid_identifier", "The document identifier is invalid.")))
        << id;
  }
  EXPECT_EQ(testing::code_of(harness.call(command, R"({"documentId":"0123456789abcdef0123456789abcdef"})")),
            "database_error");
}

TEST(CommandDispatch, TheProgressQueryAnswersNullForAnExistingDocument) {
  CommandHarness harness(kInlineRows, register_inline_arms);
  ASSERT_TRUE(harness.states().publish(inline_arm_library()).has_value());
  EXPECT_EQ(harness.call("get_document_generation_progress", R"({"documentId":"0123456789ABCDEF0123456789abcdef"})"),
            testing::rejection(CommandError("document_not_found", "That document is no longer in the library.")));
  EXPECT_EQ(harness.call("get_document_generation_progress", R"({"documentId":"0123456789abcdef0123456789abcdef"})"),
            (InvokeAnswer{.kind = InvokeAnswerKind::resolved, .body = "null"}));
}

TEST(CommandDispatch, DiscardingACollectionOverlayChecksThenUpdatesOneRow) {
  platform::FakeWallClock clock(5'000);
  platform::ScopedWallClock installed(clock);
  CommandHarness harness(kInlineRows, register_inline_arms);
  auto library = inline_arm_library();
  ASSERT_TRUE(harness.states().publish(library).has_value());
  const std::string command = "discard_collection_study_guide_overlay";
  const auto discard = [&](std::string_view overlay, std::string_view collection, std::int64_t revision) {
    return harness.call(command, std::string(R"({"input":{"overlayId":")") + std::string(overlay) +
                                     R"(","collectionId":")" + std::string(collection) +
                                     R"(","revision":)" + std::to_string(revision) + "}}");
  };
  const std::string overlay = "a0000000000000000000000000000001";
  const std::string collection = "c0000000000000000000000000000001";
  const struct {
    std::string overlay;
    std::string collection;
    std::int64_t revision;
    std::string code;
  } refusals[] = {
      {"x", "y", 0, "invalid_identifier"},  // the collection is checked first
      {"x", collection, 0, "invalid_identifier"},
      {overlay, collection, 0, "invalid_study_target"},
      {overlay, collection, 3, "collection_study_guide_overlay_changed"},
      {overlay, "c0000000000000000000000000000009", 4, "collection_study_guide_overlay_changed"},
      {"a0000000000000000000000000000002", "c0000000000000000000000000000002", 1,
       "collection_study_guide_overlay_changed"},  // not a collection's target
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(testing::code_of(discard(r.overlay, r.collection, r.revision)), r.code) << r.overlay << " " << r.revision;
  }
  EXPECT_EQ(testing::rejection(CommandError("invalid_identifier", "The collection study-guide overlay identifier is invalid.")),
            discard("x", collection, 1));
  EXPECT_EQ(overlay_row(*library, overlay), "active 4 10");

  EXPECT_EQ(discard(overlay, collection, 4), (InvokeAnswer{.kind = InvokeAnswerKind::resolved, .body = "null"}));
  EXPECT_EQ(overlay_row(*library, overlay), "discarded 5 5000");
  EXPECT_EQ(testing::code_of(discard(overlay, collection, 4)), "collection_study_guide_overlay_changed");

  clock.fail_with("The system clock is before the Unix epoch: 1s");
  EXPECT_EQ(discard(overlay, collection, 5),
            testing::rejection(CommandError("invalid_system_clock", "The system clock is before the Unix epoch: 1s")));
}

}  // namespace
}  // namespace tamrel
