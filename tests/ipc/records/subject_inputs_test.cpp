// The subject, filing and deletion-undo input records: both wire forms of each record with its
// exact array length, the optional subject and position of a filing move, study ranges and
// left-out documents, and the arms the program wires for their ten commands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_wiring.h"
#include "decode_input.h"
#include "ipc/dispatch/command_arm_registry.h"
#include "ipc/records/subject_inputs.h"
#include "subjects/subject_inputs.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;

// The object form and the array form decode to `expected`; the array one element short, and one
// element long, are refused with the record's length texts.
template <class T>
void expect_both_forms(std::string_view name, std::size_t length, std::string_view object, std::string_view array,
                       const T& expected) {
  SCOPED_TRACE(std::string(name));
  EXPECT_EQ(decode_input<T>(object), expected) << object;
  EXPECT_EQ(decode_input<T>(array), expected) << array;

  auto value = json::parse(array);
  ASSERT_TRUE(value && value->is_array());
  json::Array elements = value->as_array();
  elements.pop_back();
  EXPECT_EQ(refusal_of<T>(json::write(json::Value(elements))),
            "invalid length " + std::to_string(length - 1) + ", expected struct " + std::string(name) + " with " +
                std::to_string(length) + (length == 1 ? " element" : " elements"));
  elements.push_back(value->as_array().back());
  elements.emplace_back("extra");
  EXPECT_EQ(refusal_of<T>(json::write(json::Value(elements))),
            "invalid length " + std::to_string(length + 1) + ", expected fewer elements in array");
}

TEST(SubjectInputs, EachRecordDecodesFromBothFormsWithItsExactArrayLength) {
  expect_both_forms<CreateSubjectInput>("CreateSubjectInput", 2, R"({"expectedLibraryRevision":7,"name":"Biology"})",
                                        R"(["Biology",7])", {"Biology", 7});
  expect_both_forms<RenameSubjectInput>(
      "RenameSubjectInput", 4, R"({"subjectId":"s","name":"Chemistry","revision":-2,"expectedLibraryRevision":8})",
      R"(["s","Chemistry",-2,8])", {"s", "Chemistry", -2, 8});
  expect_both_forms<MoveSubjectInput>("MoveSubjectInput", 3,
                                      R"({"subjectId":"s","targetIndex":-1,"expectedLibraryRevision":3})",
                                      R"(["s",-1,3])", {"s", -1, 3});
  expect_both_forms<DeleteSubjectInput>("DeleteSubjectInput", 3,
                                        R"({"subjectId":"s","revision":4,"expectedLibraryRevision":5})",
                                        R"(["s",4,5])", {"s", 4, 5});
  expect_both_forms<MoveDeckToSubjectInput>(
      "MoveDeckToSubjectInput", 4, R"({"deckId":"d","subjectId":"s","targetIndex":2,"expectedLibraryRevision":9})",
      R"(["d","s",2,9])", {"d", "s", 2, 9});
  expect_both_forms<MoveDocumentToSubjectInput>(
      "MoveDocumentToSubjectInput", 3, R"({"documentId":"doc","subjectId":null,"expectedDocumentFilingRevision":6})",
      R"(["doc",null,6])", {"doc", std::nullopt, 6});
  expect_both_forms<SetDocumentStudyRangesInput>(
      "SetDocumentStudyRangesInput", 3,
      R"({"documentId":"doc","ranges":[{"unitKind":"page","startUnit":1,"endUnit":4},["page",9,9]],)"
      R"("expectedDocumentFilingRevision":2})",
      R"(["doc",[["page",1,4],{"endUnit":9,"startUnit":9,"unitKind":"page"}],2])",
      {"doc", {{"page", 1, 4}, {"page", 9, 9}}, 2});
  expect_both_forms<SetSubjectLeftOutDocumentsInput>(
      "SetSubjectLeftOutDocumentsInput", 3,
      R"({"subjectId":"s","documentIds":["b","a","b"],"expectedDocumentFilingRevision":1})",
      R"(["s",["b","a","b"],1])", {"s", {"b", "a", "b"}, 1});
  expect_both_forms<DismissSubjectFilingReviewInput>("DismissSubjectFilingReviewInput", 2,
                                                     R"({"entityKind":"anything at all","entityId":"e"})",
                                                     R"(["anything at all","e"])", {"anything at all", "e"});
  expect_both_forms<UndoDeletionInput>("UndoDeletionInput", 1, R"({"undoToken":"t"})", R"(["t"])", {"t"});
}

TEST(SubjectInputs, AFilingMoveTakesNoSubjectAndNoPositionAsNullOrAbsent) {
  const MoveDeckToSubjectInput unfiled{"d", std::nullopt, std::nullopt, 3};
  EXPECT_EQ(decode_input<MoveDeckToSubjectInput>(R"({"deckId":"d","expectedLibraryRevision":3})"), unfiled);
  EXPECT_EQ(decode_input<MoveDeckToSubjectInput>(
                R"({"deckId":"d","subjectId":null,"targetIndex":null,"expectedLibraryRevision":3})"),
            unfiled);
  EXPECT_EQ(decode_input<MoveDeckToSubjectInput>(R"(["d",null,null,3])"), unfiled);
  EXPECT_EQ(decode_input<MoveDocumentToSubjectInput>(R"({"documentId":"doc","expectedDocumentFilingRevision":1})"),
            (MoveDocumentToSubjectInput{"doc", std::nullopt, 1}));

  struct Case {
    const char* input;
    const char* outcome;
  };
  const Case cases[] = {
      {R"({"deckId":"d","targetIndex":2.5,"expectedLibraryRevision":3})",
       "invalid type: floating point `2.5`, expected i64"},
      {R"({"deckId":"d","subjectId":7,"expectedLibraryRevision":3})", "invalid type: integer `7`, expected a string"},
      // The optional fields must still stand in the array form.
      {R"(["d",null,null])", "invalid length 3, expected struct MoveDeckToSubjectInput with 4 elements"},
      {R"(["d",null])", "invalid length 2, expected struct MoveDeckToSubjectInput with 4 elements"},
      {R"({"deckId":"d","subjectId":"s"})", "missing field `expectedLibraryRevision`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal_of<MoveDeckToSubjectInput>(c.input), c.outcome) << c.input;
  }
  EXPECT_EQ(refusal_of<MoveDocumentToSubjectInput>(R"(["doc",null])"),
            "invalid length 2, expected struct MoveDocumentToSubjectInput with 3 elements");
}

TEST(SubjectInputs, StudyRangesAndLeftOutDocumentsAreListsOfTheirElementKind) {
  struct Case {
    const char* ranges;
    const char* outcome;
  };
  const Case ranges[] = {
      {"[]", "decoded"},
      {"null", "invalid type: unit value, expected a sequence"},
      {R"({"unitKind":"page","startUnit":1,"endUnit":2})", "invalid type: map, expected a sequence"},
      {R"(["x"])", R"(invalid type: string "x", expected struct SourceRangeInput)"},
      {"[null]", "invalid type: unit value, expected struct SourceRangeInput"},
      // The first element that fails fails the record.
      {R"([["page",1,2],["page",1]])", "invalid length 2, expected struct SourceRangeInput with 3 elements"},
      {R"([["page",1,2,3]])", "invalid length 4, expected fewer elements in array"},
      {R"([{"unitKind":"page","startUnit":1,"endUnit":2,"label":"x"}])",
       "unknown field `label`, expected one of `unitKind`, `startUnit`, `endUnit`"},
      {R"([{"unitKind":"page","startUnit":1}])", "missing field `endUnit`"},
      {R"([["page",1.0,2]])", "invalid type: floating point `1.0`, expected i64"},
  };
  for (const Case& c : ranges) {
    const std::string input =
        std::string(R"({"documentId":"doc","ranges":)") + c.ranges + R"(,"expectedDocumentFilingRevision":1})";
    EXPECT_EQ(refusal_of<SetDocumentStudyRangesInput>(input), c.outcome) << input;
  }
  // Bounds are the operation's to judge.
  EXPECT_EQ(decode_input<SetDocumentStudyRangesInput>(
                R"({"documentId":"doc","ranges":[["page",9,-3]],"expectedDocumentFilingRevision":1})")
                ->ranges,
            (std::vector<SourceRangeInput>{{"page", 9, -3}}));

  const Case documents[] = {
      {"[]", "decoded"},
      {"null", "invalid type: unit value, expected a sequence"},
      {"[1]", "invalid type: integer `1`, expected a string"},
      {R"(["a",null])", "invalid type: unit value, expected a string"},
  };
  for (const Case& c : documents) {
    const std::string input =
        std::string(R"({"subjectId":"s","documentIds":)") + c.ranges + R"(,"expectedDocumentFilingRevision":1})";
    EXPECT_EQ(refusal_of<SetSubjectLeftOutDocumentsInput>(input), c.outcome) << input;
  }
}

TEST(SubjectInputs, TheProgramDecodesEachCommandsRecordInItsArm) {
  const CommandArmRegistry registry = wire_native_command_arms();
  const struct {
    const char* command;
    const char* record;
    CommandStatus status = CommandStatus::decode_only;
  } rows[] = {
      {"create_subject", "CreateSubjectInput", CommandStatus::implemented},
      {"rename_subject", "RenameSubjectInput", CommandStatus::implemented},
      {"move_subject", "MoveSubjectInput", CommandStatus::implemented},
      {"delete_subject", "DeleteSubjectInput", CommandStatus::implemented},
      {"move_deck_to_subject", "MoveDeckToSubjectInput", CommandStatus::implemented},
      {"move_document_to_subject", "MoveDocumentToSubjectInput"},
      {"set_document_study_ranges", "SetDocumentStudyRangesInput"},
      {"set_subject_left_out_documents", "SetSubjectLeftOutDocumentsInput"},
      {"dismiss_subject_filing_review", "DismissSubjectFilingReviewInput"},
      {"undo_deletion", "UndoDeletionInput"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    EXPECT_EQ(registry.status_of(row.command), row.status);
    const InputRecordDeclaration* record = registry.input_records().of_command(row.command);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, row.record);
  }
}

}  // namespace
}  // namespace tamrel
