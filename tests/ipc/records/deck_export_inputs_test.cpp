// Saving a selection as a deck, preparing a deck export, and the three operation-handle records
// (one shape, three names), with the arms the program wires for their commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "command_wiring.h"
#include "decode_input.h"
#include "device_sync/device_sync_inputs.h"
#include "device_sync/sync_selection.h"
#include "editor_drafts/editor_draft_inputs.h"
#include "ipc/dispatch/command_arm_registry.h"
#include "ipc/records/course_writing_inputs.h"
#include "ipc/records/deck_inputs.h"
#include "workload/cancel_commands.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;

TEST(DeckExportInputs, SaveSelectionAsDeckKeepsTheSelectionAsSent) {
  const SaveSelectionAsDeckInput without_description{"o", "n", std::nullopt, {}};
  EXPECT_EQ(decode_input<SaveSelectionAsDeckInput>(R"({"operationId":"o","name":"n","noteIds":[]})"),
            without_description);
  EXPECT_EQ(decode_input<SaveSelectionAsDeckInput>(R"({"operationId":"o","name":"n","description":null,"noteIds":[]})"),
            without_description);
  EXPECT_EQ(decode_input<SaveSelectionAsDeckInput>(R"(["o","n",null,[]])"), without_description);
  EXPECT_EQ(decode_input<SaveSelectionAsDeckInput>(R"({"operationId":"o","name":"n","description":"","noteIds":[]})")
                ->description,
            std::optional<std::string>(""));
  EXPECT_EQ(decode_input<SaveSelectionAsDeckInput>(R"(["o","n","d",["n2","n1","n2"]])"),
            (SaveSelectionAsDeckInput{"o", "n", "d", {"n2", "n1", "n2"}}));

  struct Case {
    const char* input;
    const char* outcome;
  };
  const Case cases[] = {
      {R"({"operationId":"o","name":"n","noteIds":[],"deckId":"d"})",
       "unknown field `deckId`, expected one of `operationId`, `name`, `description`, `noteIds`"},
      {R"(["o","n",null])", "invalid length 3, expected struct SaveSelectionAsDeckInput with 4 elements"},
      {R"(["o","n",null,[],1])", "invalid length 5, expected fewer elements in array"},
      {R"({"name":"n"})", "missing field `operationId`"},
      {R"({"operationId":"o","name":"n"})", "missing field `noteIds`"},
      {R"({"operationId":"o","name":"n","noteIds":null})", "invalid type: unit value, expected a sequence"},
      {R"({"operationId":"o","name":"n","noteIds":"n1"})", R"(invalid type: string "n1", expected a sequence)"},
      {R"({"operationId":"o","name":"n","noteIds":{}})", "invalid type: map, expected a sequence"},
      {R"({"operationId":"o","name":"n","noteIds":["n1",2]})", "invalid type: integer `2`, expected a string"},
      {R"({"operationId":"o","name":"n","noteIds":[null]})", "invalid type: unit value, expected a string"},
      {R"({"operationId":"o","name":"n","description":false,"noteIds":[]})",
       "invalid type: boolean `false`, expected a string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of<SaveSelectionAsDeckInput>(c.input), c.outcome) << c.input;
  }
}

TEST(DeckExportInputs, PrepareDeckExportTakesTheDeckFirstInTheArrayForm) {
  EXPECT_EQ(decode_input<PrepareDeckExportInput>(R"(["a","b"])"), (PrepareDeckExportInput{"a", "b"}));
  EXPECT_EQ(decode_input<PrepareDeckExportInput>(R"(["b","a"])"), (PrepareDeckExportInput{"b", "a"}));
  EXPECT_EQ(decode_input<PrepareDeckExportInput>(R"({"operationId":"b","deckId":"a"})"),
            (PrepareDeckExportInput{"a", "b"}));
  EXPECT_EQ(refusal_of<PrepareDeckExportInput>(R"({"deckId":"a","operationId":"b","format":"x"})"),
            "unknown field `format`, expected `deckId` or `operationId`");
  EXPECT_EQ(refusal_of<PrepareDeckExportInput>(R"(["a"])"),
            "invalid length 1, expected struct PrepareDeckExportInput with 2 elements");
}

struct HandleRow {
  const char* name;
  std::string (*refusal)(std::string_view);
  bool (*decodes_o)(std::string_view);  // decodes with operation "o"
};

template <class T>
HandleRow handle(const char* name) {
  return {name, [](std::string_view text) { return refusal_of<T>(text); },
          [](std::string_view text) {
            auto decoded = decode_input<T>(text);
            return decoded.has_value() && decoded->operation_id == "o";
          }};
}

TEST(DeckExportInputs, EachOperationHandleNamesItsOwnRecord) {
  const HandleRow rows[] = {
      handle<CancelStudyTargetBundleInput>("CancelStudyTargetBundleInput"),
      handle<CancelSubjectCourseWritingInput>("CancelSubjectCourseWritingInput"),
      handle<GetSubjectCourseWritingProgressInput>("GetSubjectCourseWritingProgressInput"),
  };
  for (const HandleRow& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(r.decodes_o(R"({"operationId":"o"})"));
    EXPECT_TRUE(r.decodes_o(R"(["o"])"));
    EXPECT_EQ(r.refusal("{}"), "missing field `operationId`");
    EXPECT_EQ(r.refusal(R"({"operationId":"o","x":1})"), "unknown field `x`, expected `operationId`");
    EXPECT_EQ(r.refusal(R"("o")"), std::string(R"(invalid type: string "o", expected struct )") + r.name);
    EXPECT_EQ(r.refusal(R"(["o","p"])"), "invalid length 2, expected fewer elements in array");
  }
}

TEST(DeckExportInputs, SyncSelectionDefaultsTheTwoMiddleFlagsOnlyInTheObjectForm) {
  EXPECT_EQ(decode_input<SyncSelection>(
                R"({"flashcards":true,"documents":true,"studyGuides":true,"apiSettings":true,"apiCredentials":true})"),
            (SyncSelection{true, true, true, false, false, true, true}));
  EXPECT_EQ(decode_input<SyncSelection>(R"({"flashcards":false,"documents":false,"studyGuides":false,"notes":false,)"
                                        R"("lessons":false,"apiSettings":false,"apiCredentials":false})"),
            SyncSelection{});
  EXPECT_EQ(decode_input<SyncSelection>("[false,true,false,true,false,true,false]"),
            (SyncSelection{false, true, false, true, false, true, false}));

  struct Case {
    const char* input;
    const char* outcome;
  };
  const Case cases[] = {
      {R"({"flashcards":true,"documents":true,"studyGuides":true,"apiSettings":true})",
       "missing field `apiCredentials`"},
      {R"({"apiCredentials":true})", "missing field `flashcards`"},
      {R"({"flashcards":true,"documents":true,"studyGuides":true})", "missing field `apiSettings`"},
      {R"({"flashcards":true,"documents":true,"studyGuides":true,"notes":null,"apiSettings":true,"apiCredentials":true})",
       "invalid type: unit value, expected a boolean"},
      {R"({"flashcards":1,"documents":true,"studyGuides":true,"apiSettings":true,"apiCredentials":true})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"flashcards":"yes","documents":true,"studyGuides":true,"apiSettings":true,"apiCredentials":true})",
       R"(invalid type: string "yes", expected a boolean)"},
      {R"({"flashcards":true,"documents":true,"studyGuides":true,"apiSettings":true,"apiCredentials":true,"x":1})",
       "unknown field `x`, expected one of `flashcards`, `documents`, `studyGuides`, `notes`, `lessons`, "
       "`apiSettings`, `apiCredentials`"},
      // The defaulted flags stand in the middle, so an array must hold all seven.
      {"[true,true,true]", "invalid length 5, expected struct SyncSelection with 7 elements"},
      {"[true,true,true,true,true]", "invalid length 5, expected struct SyncSelection with 7 elements"},
      {"[true,true,true,true,true,true]", "invalid length 6, expected struct SyncSelection with 7 elements"},
      {"[true,true,true,true,true,true,true,true]", "invalid length 8, expected fewer elements in array"},
      {R"("all")", R"(invalid type: string "all", expected struct SyncSelection)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of<SyncSelection>(c.input), c.outcome) << c.input;
  }
  // A refused selection fails the whole pairing input.
  EXPECT_EQ(refusal_of<StartDevicePairingInput>(R"({"selection":[true,true,true]})"),
            "invalid length 5, expected struct SyncSelection with 7 elements");
  EXPECT_EQ(refusal_of<StartDevicePairingInput>(R"({"selection":"all"})"),
            R"(invalid type: string "all", expected struct SyncSelection)");
}

TEST(DeckExportInputs, EditorDraftCommitRefIsTheDraftAndItsRevision) {
  const EditorDraftCommitRef draft{"d", 3};
  EXPECT_EQ(decode_input<EditorDraftCommitRef>(R"({"draftId":"d","revision":3})"), draft);
  EXPECT_EQ(decode_input<EditorDraftCommitRef>(R"({"revision":3,"draftId":"d"})"), draft);
  EXPECT_EQ(decode_input<EditorDraftCommitRef>(R"(["d",3])"), draft);
  EXPECT_EQ(decode_input<EditorDraftCommitRef>(R"(["d",-9223372036854775808])")->revision,
            std::numeric_limits<std::int64_t>::min());

  struct Case {
    const char* input;
    const char* outcome;
  };
  const Case cases[] = {
      {R"(["d",3,4])", "invalid length 3, expected fewer elements in array"},
      {R"(["d"])", "invalid length 1, expected struct EditorDraftCommitRef with 2 elements"},
      {R"({"draftId":"d","revision":3,"x":1})", "unknown field `x`, expected `draftId` or `revision`"},
      {R"({"draftId":"d"})", "missing field `revision`"},
      {R"({"draftId":"d","revision":3.0})", "invalid type: floating point `3.0`, expected i64"},
      {R"("d")", R"(invalid type: string "d", expected struct EditorDraftCommitRef)"},
      {"null", "invalid type: unit value, expected struct EditorDraftCommitRef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of<EditorDraftCommitRef>(c.input), c.outcome) << c.input;
  }
}

TEST(DeckExportInputs, TheProgramDecodesEachCommandsRecord) {
  const CommandArmRegistry registry = wire_native_command_arms();
  const struct {
    const char* command;
    const char* record;
    CommandStatus status;
  } rows[] = {
      {"save_selection_as_deck", "SaveSelectionAsDeckInput", CommandStatus::decode_only},
      {"prepare_deck_export", "PrepareDeckExportInput", CommandStatus::decode_only},
      {"cancel_subject_course_writing", "CancelSubjectCourseWritingInput", CommandStatus::decode_only},
      {"get_subject_course_writing_progress", "GetSubjectCourseWritingProgressInput", CommandStatus::decode_only},
      {"cancel_study_target_bundle", "CancelStudyTargetBundleInput", CommandStatus::implemented},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    EXPECT_EQ(registry.status_of(row.command), row.status);
    const InputRecordDeclaration* record = registry.input_records().of_command(row.command);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, row.record);
  }
  // The two cancel commands run on the controls lane, so a queue of work never holds them up.
  EXPECT_EQ(registry.row_for_registration("cancel_subject_course_writing").lane, ExecutorLane::controls);
  EXPECT_EQ(registry.row_for_registration("cancel_study_target_bundle").lane, ExecutorLane::controls);
}

}  // namespace
}  // namespace tamrel
