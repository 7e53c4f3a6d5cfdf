// The decoding rules every command input record follows, shown on the subject, filing and
// deck-export records: key matching, presence, integer widths, the array form with its
// defaults, and the refusal of values that are not records at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "decode_input.h"
#include "device_sync/sync_selection.h"
#include "editor_drafts/editor_draft_inputs.h"
#include "ipc/records/course_writing_inputs.h"
#include "ipc/records/deck_inputs.h"
#include "ipc/records/subject_inputs.h"
#include "subjects/subject_inputs.h"
#include "workload/cancel_commands.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;

TEST(InputRecordRules, UndoDeletionInputKeysArrayFormAndValueKinds) {
  struct Case {
    const char* input;
    const char* outcome;  // "decoded" or the decoding message
  };
  const Case cases[] = {
      {R"({"undoToken":"a"})", "decoded"},
      {R"({"undoToken":"a","x":1})", "unknown field `x`, expected `undoToken`"},
      {R"({"UndoToken":"a"})", "unknown field `UndoToken`, expected `undoToken`"},
      // The unknown key is reported before the missing field and before a value of the wrong kind.
      {R"({"x":1})", "unknown field `x`, expected `undoToken`"},
      {R"({"x":1,"undoToken":5})", "unknown field `x`, expected `undoToken`"},
      {R"({"undoToken":5})", "invalid type: integer `5`, expected a string"},
      {R"({})", "missing field `undoToken`"},
      // A key repeated in the text keeps its last value.
      {R"({"undoToken":5,"undoToken":"a"})", "decoded"},
      {R"(["a"])", "decoded"},
      {R"([])", "invalid length 0, expected struct UndoDeletionInput with 1 element"},
      {R"(["a","b"])", "invalid length 2, expected fewer elements in array"},
      {R"([5])", "invalid type: integer `5`, expected a string"},
      {"null", "invalid type: unit value, expected struct UndoDeletionInput"},
      {R"("s")", R"(invalid type: string "s", expected struct UndoDeletionInput)"},
      {"5", "invalid type: integer `5`, expected struct UndoDeletionInput"},
      {"true", "invalid type: boolean `true`, expected struct UndoDeletionInput"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of<UndoDeletionInput>(c.input), c.outcome) << c.input;
  }
  EXPECT_EQ(decode_input<UndoDeletionInput>(R"(["a"])"), decode_input<UndoDeletionInput>(R"({"undoToken":"a"})"));
  EXPECT_EQ(decode_input<UndoDeletionInput>(R"({"undoToken":5,"undoToken":"a"})")->undo_token, "a");
}

TEST(InputRecordRules, MissingFieldsAreReportedInDeclarationOrderAfterEveryPresentEntry) {
  struct Case {
    const char* input;
    const char* outcome;
  };
  const Case cases[] = {
      {R"({"subjectId":"s","name":"n"})", "missing field `revision`"},
      {R"({"expectedLibraryRevision":1,"name":"n"})", "missing field `subjectId`"},
      {R"({"subjectId":"s","name":"n","revision":1})", "missing field `expectedLibraryRevision`"},
      // A present entry of the wrong kind wins over a missing field.
      {R"({"name":null})", "invalid type: unit value, expected a string"},
      {R"({"subjectId":"s","name":"n","revision":"1","expectedLibraryRevision":1})",
       R"(invalid type: string "1", expected i64)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of<RenameSubjectInput>(c.input), c.outcome) << c.input;
  }
}

TEST(InputRecordRules, SignedIntegersTakeTheirWholeWidthAndNothingElse) {
  struct Case {
    const char* revision;
    const char* outcome;
  };
  const Case cases[] = {
      {"9223372036854775807", "decoded"},
      {"-9223372036854775808", "decoded"},
      {"-1", "decoded"},
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
      {"18446744073709551616", "invalid type: floating point `1.8446744073709552e19`, expected i64"},
      {"1.0", "invalid type: floating point `1.0`, expected i64"},
      {"1e3", "invalid type: floating point `1000.0`, expected i64"},
      {R"("1")", R"(invalid type: string "1", expected i64)"},
      {"true", "invalid type: boolean `true`, expected i64"},
      {"null", "invalid type: unit value, expected i64"},
  };
  for (const Case& c : cases) {
    const std::string input = std::string(R"({"name":"n","expectedLibraryRevision":)") + c.revision + "}";
    EXPECT_EQ(refusal_of<CreateSubjectInput>(input), c.outcome) << input;
  }
  EXPECT_EQ(decode_input<CreateSubjectInput>(R"({"name":"n","expectedLibraryRevision":9223372036854775807})")
                ->expected_library_revision,
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(decode_input<CreateSubjectInput>(R"({"name":"n","expectedLibraryRevision":-9223372036854775808})")
                ->expected_library_revision,
            std::numeric_limits<std::int64_t>::min());
}

TEST(InputRecordRules, TextIsKeptAsSentAndNullIsNotText) {
  EXPECT_EQ(decode_input<CreateSubjectInput>(R"({"name":"","expectedLibraryRevision":1})")->name, "");
  EXPECT_EQ(decode_input<CreateSubjectInput>(R"({"name":"  Biology\t","expectedLibraryRevision":1})")->name,
            "  Biology\t");
  EXPECT_EQ(refusal_of<CreateSubjectInput>(R"({"name":null,"expectedLibraryRevision":1})"),
            "invalid type: unit value, expected a string");
}

// A record of the shape (required, defaulted, required), which no command takes: an array that
// ends early gives the defaulted field its default and fails at the next field without one,
// counting that field's position.
struct ArrayDefaultProbe {
  std::string first;
  std::string second = "second-default";
  std::string third;
  friend bool operator==(const ArrayDefaultProbe&, const ArrayDefaultProbe&) = default;
};
constexpr auto describe_json(json::For<ArrayDefaultProbe>) {
  using R = ArrayDefaultProbe;
  return json::record<R>("ArrayDefaultProbe", json::required("first", &R::first),
                         json::defaulted("second", &R::second), json::required("third", &R::third));
}

TEST(InputRecordRules, AnArrayThatEndsEarlyCountsThePositionOfTheFirstFieldWithoutDefault) {
  struct Case {
    const char* input;
    const char* outcome;
  };
  const Case cases[] = {
      {R"([])", "invalid length 0, expected struct ArrayDefaultProbe with 3 elements"},
      {R"(["a"])", "invalid length 2, expected struct ArrayDefaultProbe with 3 elements"},
      {R"(["a","b"])", "invalid length 2, expected struct ArrayDefaultProbe with 3 elements"},
      {R"(["a","b","c"])", "decoded"},
      {R"(["a","b","c","d"])", "invalid length 4, expected fewer elements in array"},
      {R"(["a",null,"c"])", "invalid type: unit value, expected a string"},
      {R"({"first":"a","third":"c"})", "decoded"},
      {R"({"first":"a","second":null,"third":"c"})", "invalid type: unit value, expected a string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of<ArrayDefaultProbe>(c.input), c.outcome) << c.input;
  }
  EXPECT_EQ(decode_input<ArrayDefaultProbe>(R"({"first":"a","third":"c"})"),
            (ArrayDefaultProbe{"a", "second-default", "c"}));
}

// Every record of the subject, filing, deck-export and operation-handle commands answers a value
// that is no record of its own with a type, length or missing-field text naming it.
struct RecordRow {
  const char* name;
  std::size_t field_count;
  const char* first_key;
  std::string (*refusal)(std::string_view);
};

template <class T>
RecordRow row(const char* name, std::size_t field_count, const char* first_key) {
  return {name, field_count, first_key, [](std::string_view text) { return refusal_of<T>(text); }};
}

TEST(InputRecordRules, EveryRecordRefusesValuesThatAreNotItsOwn) {
  const RecordRow rows[] = {
      row<CreateSubjectInput>("CreateSubjectInput", 2, "name"),
      row<RenameSubjectInput>("RenameSubjectInput", 4, "subjectId"),
      row<MoveSubjectInput>("MoveSubjectInput", 3, "subjectId"),
      row<DeleteSubjectInput>("DeleteSubjectInput", 3, "subjectId"),
      row<MoveDeckToSubjectInput>("MoveDeckToSubjectInput", 4, "deckId"),
      row<MoveDocumentToSubjectInput>("MoveDocumentToSubjectInput", 3, "documentId"),
      row<SetDocumentStudyRangesInput>("SetDocumentStudyRangesInput", 3, "documentId"),
      row<SetSubjectLeftOutDocumentsInput>("SetSubjectLeftOutDocumentsInput", 3, "subjectId"),
      row<DismissSubjectFilingReviewInput>("DismissSubjectFilingReviewInput", 2, "entityKind"),
      row<UndoDeletionInput>("UndoDeletionInput", 1, "undoToken"),
      row<SourceRangeInput>("SourceRangeInput", 3, "unitKind"),
      row<SaveSelectionAsDeckInput>("SaveSelectionAsDeckInput", 4, "operationId"),
      row<PrepareDeckExportInput>("PrepareDeckExportInput", 2, "deckId"),
      row<CancelStudyTargetBundleInput>("CancelStudyTargetBundleInput", 1, "operationId"),
      row<CancelSubjectCourseWritingInput>("CancelSubjectCourseWritingInput", 1, "operationId"),
      row<GetSubjectCourseWritingProgressInput>("GetSubjectCourseWritingProgressInput", 1, "operationId"),
      row<SyncSelection>("SyncSelection", 7, "flashcards"),
      row<EditorDraftCommitRef>("EditorDraftCommitRef", 2, "draftId"),
  };
  for (const RecordRow& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string record = std::string("struct ") + r.name;
    const struct {
      const char* input;
      std::string outcome;
    } probes[] = {
        {"null", "invalid type: unit value, expected " + record},
        {"true", "invalid type: boolean `true`, expected " + record},
        {"0", "invalid type: integer `0`, expected " + record},
        {"-1", "invalid type: integer `-1`, expected " + record},
        {"1.5", "invalid type: floating point `1.5`, expected " + record},
        {R"("")", R"(invalid type: string "", expected )" + record},
        {"[]", "invalid length 0, expected " + record + " with " + std::to_string(r.field_count) +
                   (r.field_count == 1 ? " element" : " elements")},
        {"{}", std::string("missing field `") + r.first_key + "`"},
    };
    for (const auto& probe : probes) EXPECT_EQ(r.refusal(probe.input), probe.outcome) << probe.input;
  }
}

}  // namespace
}  // namespace tamrel
