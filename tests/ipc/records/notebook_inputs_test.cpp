// The notebook, notebook-page, note folder, pin and citation input records: page enumerations,
// the defaulted layout (also when the array form leaves it off), optional paper and format of a
// new page, the change list, the strict key sets, and each record's array lengths.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "ipc/records/note_folder_inputs.h"
#include "ipc/records/notebook_inputs.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::expect_refusals;
using testing::refusal_of;

TEST(NotebookInputs, CreateNotebookDefaultsItsLayoutAndKnowsOnlyItsFiveKeys) {
  const CreateNotebookInput grid{"t", std::nullopt, Paper::grid, PageSize::a4, PageLayout::page};
  EXPECT_EQ(decode_input<CreateNotebookInput>(R"({"title":"t","paper":"grid","pageSize":"a4"})"), grid);
  EXPECT_EQ(decode_input<CreateNotebookInput>(R"(["t",null,"grid","a4"])"), grid);
  EXPECT_EQ(decode_input<CreateNotebookInput>(R"(["t","s","dots","wide","board"])"),
            (CreateNotebookInput{"t", "s", Paper::dots, PageSize::wide, PageLayout::board}));
  expect_refusals<CreateNotebookInput>({
      {R"(["t",null,"dots","letter"])", "decoded"},
      {R"(["t",null,"dots"])", "invalid length 3, expected struct CreateNotebookInput with 5 elements"},
      {R"(["t",null,"dots","letter","page",1])", "invalid length 6, expected fewer elements in array"},
      {R"({"title":"t","paper":"grid"})", "missing field `pageSize`"},
      {R"({"pageSize":"a4"})", "missing field `title`"},
      {R"({"title":"t","paper":"grid","pageSize":"a4","layout":null})",
       "invalid type: unit value, expected string or map"},
      {R"({"title":"t","paper":"grid","pageSize":"A4"})", "unknown variant `A4`, expected one of `letter`, `a4`, `wide`"},
      {R"({"title":"t","paper":"graph","pageSize":"a4"})",
       "unknown variant `graph`, expected one of `blank`, `lined`, `grid`, `dots`"},
      {R"({"title":"t","paper":"grid","pageSize":"a4","layout":"Board"})",
       "unknown variant `Board`, expected `page` or `board`"},
      {R"({"name":"t"})", "unknown field `name`, expected one of `title`, `subjectId`, `paper`, `pageSize`, `layout`"},
  });
}

TEST(NotebookInputs, PagesTakeOptionalPaperAndFormatAndPlainPositions) {
  const AddNotebookPageInput bare{"n", 0, std::nullopt, std::nullopt, PageLayout::page};
  EXPECT_EQ(decode_input<AddNotebookPageInput>(R"({"notebookId":"n","position":0})"), bare);
  EXPECT_EQ(decode_input<AddNotebookPageInput>(R"({"notebookId":"n","position":0,"paper":null})"), bare);
  EXPECT_EQ(decode_input<AddNotebookPageInput>(R"(["n",0,null,null])"), bare);
  expect_refusals<AddNotebookPageInput>({
      {R"({"notebookId":"n","position":-5})", "decoded"},
      {R"({"notebookId":"n","position":2.0})", "invalid type: floating point `2.0`, expected i64"},
      {R"({"notebookId":"n","position":"2"})", R"(invalid type: string "2", expected i64)"},
      {R"(["n",0,null])", "invalid length 3, expected struct AddNotebookPageInput with 5 elements"},
  });
  EXPECT_EQ(decode_input<MoveNotebookPageInput>(R"(["n","p",3])"), (MoveNotebookPageInput{"n", "p", 3}));
  expect_refusals<MoveNotebookPageInput>({
      {R"(["n","p"])", "invalid length 2, expected struct MoveNotebookPageInput with 3 elements"},
  });
  expect_refusals<NotebookPageInput>({
      {R"(["n","p"])", "decoded"},
      {R"({"notebookId":"n"})", "missing field `pageId`"},
  });
}

TEST(NotebookInputs, NotebookRecordsRefuseForeignKeysAndWrongLengths) {
  expect_refusals<NotebookInput>({
      {"{}", "missing field `notebookId`"},
      {R"({"notebookId":"n","title":"t"})", "unknown field `title`, expected `notebookId`"},
      {R"({"NotebookId":"n"})", "unknown field `NotebookId`, expected `notebookId`"},
      {R"(["n"])", "decoded"},
      {R"(["n","x"])", "invalid length 2, expected fewer elements in array"},
      {"null", "invalid type: unit value, expected struct NotebookInput"},
  });
  expect_refusals<RenameNotebookInput>({
      {R"(["n","t"])", "decoded"},
      {R"(["n"])", "invalid length 1, expected struct RenameNotebookInput with 2 elements"},
  });
  EXPECT_EQ(decode_input<MoveNotebookToSubjectInput>(R"({"notebookId":"n","subjectId":null})"),
            (MoveNotebookToSubjectInput{"n", std::nullopt}));
  expect_refusals<MoveNotebookToSubjectInput>({
      {R"(["n"])", "invalid length 1, expected struct MoveNotebookToSubjectInput with 2 elements"},
  });
}

TEST(NotebookInputs, ItemChangesKeepTheirOrderAndTheFirstBadChangeFailsTheRecord) {
  auto empty = decode_input<ApplyNotebookItemChangesInput>(R"({"notebookId":"n","changes":[]})");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->changes.empty());
  auto deletes = decode_input<ApplyNotebookItemChangesInput>(R"(["n",[{"op":"delete","id":"a"},{"op":"delete","id":"b"}]])");
  ASSERT_TRUE(deletes) << deletes.error();
  ASSERT_EQ(deletes->changes.size(), 2u);
  EXPECT_EQ(std::get<ShapeRemoval>(deletes->changes[1]).id, "b");
  expect_refusals<ApplyNotebookItemChangesInput>({
      {R"({"notebookId":"n","changes":null})", "invalid type: unit value, expected a sequence"},
      {R"({"notebookId":"n","changes":{}})", "invalid type: map, expected a sequence"},
      {R"({"notebookId":"n","changes":[{"op":"Put"}]})", "unknown variant `Put`, expected `put` or `delete`"},
      {R"({"notebookId":"n","changes":[{"op":"delete","id":"a"},{"op":"delete"}]})", "missing field `id`"},
      {R"(["n"])", "invalid length 1, expected struct ApplyNotebookItemChangesInput with 2 elements"},
  });
}

TEST(NoteFolderInputs, EachRecordDecodesWithItsLengthsAndKeys) {
  EXPECT_EQ(decode_input<CreateNoteFolderInput>(R"({"name":"n"})"), (CreateNoteFolderInput{"n", std::nullopt}));
  EXPECT_EQ(decode_input<CreateNoteFolderInput>(R"(["name"])"), (CreateNoteFolderInput{"name", std::nullopt}));
  EXPECT_EQ(decode_input<CreateNoteFolderInput>(R"(["name","p"])"), (CreateNoteFolderInput{"name", "p"}));
  EXPECT_EQ(decode_input<PutNotebookInFolderInput>(R"({"notebookId":"n","folderId":null})"),
            (PutNotebookInFolderInput{"n", std::nullopt}));
  EXPECT_EQ(decode_input<PutNotebookInFolderInput>(R"({"notebookId":"n"})"),
            (PutNotebookInFolderInput{"n", std::nullopt}));
  EXPECT_EQ(decode_input<RenameNoteFolderInput>(R"({"folderId":"f","name":""})"), (RenameNoteFolderInput{"f", ""}));

  expect_refusals<CreateNoteFolderInput>({
      {"[]", "invalid length 0, expected struct CreateNoteFolderInput with 2 elements"},
      {R"(["n",null,1])", "invalid length 3, expected fewer elements in array"},
      {R"({"parentId":"p"})", "missing field `name`"},
  });
  expect_refusals<PutNotebookInFolderInput>({
      {R"(["n"])", "invalid length 1, expected struct PutNotebookInFolderInput with 2 elements"},
      {R"(["n",null])", "decoded"},
  });
  expect_refusals<PinNotebookInput>({
      {R"({"notebookId":"n"})", "missing field `pinned`"},
      {R"({"notebookId":"n","pinned":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"notebookId":"n","pinned":"true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"(["n",false])", "decoded"},
  });
  expect_refusals<CitationInput>({
      {R"({"sourceId":"s"})", "missing field `contentHash`"},
      {R"({"sourceId":"s","contentHash":"h","documentId":"d"})",
       "unknown field `documentId`, expected `sourceId` or `contentHash`"},
      {"true", "invalid type: boolean `true`, expected struct CitationInput"},
  });
  expect_refusals<NoteFolderInput>({
      {R"({"folderId":"f","parentId":"p"})", "unknown field `parentId`, expected `folderId`"},
      {R"(["f"])", "decoded"},
  });
  expect_refusals<RenameNoteFolderInput>({
      {R"(["f"])", "invalid length 1, expected struct RenameNoteFolderInput with 2 elements"},
  });
}

}  // namespace
}  // namespace tamrel
