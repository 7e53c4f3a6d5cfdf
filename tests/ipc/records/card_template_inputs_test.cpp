// The card-template and template-card input records: the array lengths each accepts (with the
// passed-over description counted as present), the defaults of the trailing drafts, nested
// field, rule and value records failing the whole record, and documents kept as free JSON.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "ipc/records/card_template_inputs.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::expect_refusals;
using testing::refusal_of;

std::string too_short(std::size_t position, std::string_view record, std::size_t fields) {
  return "invalid length " + std::to_string(position) + ", expected struct " + std::string(record) + " with " +
         std::to_string(fields) + " elements";
}

TEST(CardTemplateInputs, ArrayFormsCountThePassedOverDescriptionAsPresent) {
  const std::string create = "CreateCardTemplateInput";
  expect_refusals<CreateCardTemplateInput>({
      {"[]", too_short(0, create, 6)},
      {R"(["n"])", too_short(2, create, 6)},
      {R"(["n",""])", too_short(2, create, 6)},
      {R"(["n","",[]])", too_short(3, create, 6)},
      {R"(["n","",[],[]])", "decoded"},
      {R"(["n","",[],[],null])", "decoded"},
      {R"(["n","",[],[],"a",["d",1]])", "decoded"},
      {R"(["n","",[],[],null,null,7])", "invalid length 7, expected fewer elements in array"},
  });
  const std::string update = "UpdateCardTemplateInput";
  expect_refusals<UpdateCardTemplateInput>({
      {"[]", too_short(0, update, 8)},
      {R"(["t"])", too_short(1, update, 8)},
      {R"(["t",1])", too_short(2, update, 8)},
      {R"(["t",1,"n"])", too_short(4, update, 8)},
      {R"(["t",1,"n",""])", too_short(4, update, 8)},
      {R"(["t",1,"n","",[]])", too_short(5, update, 8)},
      {R"(["t",1,"n","",[],[]])", "decoded"},
      {R"(["t",1,"n","",[],[],null,null])", "decoded"},
      {R"(["t",1,"n","",[],[],null,null,1])", "invalid length 9, expected fewer elements in array"},
  });
  const std::string generate = "GenerateTemplateCardsInput";
  expect_refusals<GenerateTemplateCardsInput>({
      {R"(["d","t",1])", too_short(3, generate, 7)},
      {R"(["d","t",1,[]])", "decoded"},
      {R"(["d","t",1,[],["x"],null,null])", "decoded"},
      {R"(["d","t",1,[],[],null,null,0])", "invalid length 8, expected fewer elements in array"},
  });
  expect_refusals<PreviewTemplateCardsInput>({
      {R"(["t",1])", too_short(2, "PreviewTemplateCardsInput", 3)},
      {R"(["t",1,[]])", "decoded"},
      {R"(["t",1,[],[]])", "invalid length 4, expected fewer elements in array"},
  });
}

TEST(CardTemplateInputs, AbsentMembersTakeTheirDefaultsAndNullIsRefusedWhereDefaulted) {
  const CreateCardTemplateInput minimal{"Vocabulary", "", {}, {}, std::nullopt, std::nullopt};
  EXPECT_EQ(decode_input<CreateCardTemplateInput>(R"({"name":"Vocabulary","fields":[],"rules":[]})"), minimal);
  EXPECT_EQ(decode_input<CreateCardTemplateInput>(
                R"({"name":"Vocabulary","fields":[],"rules":[],"assetDraftId":null,"editorDraft":null})"),
            minimal);
  EXPECT_EQ(decode_input<CreateCardTemplateInput>(R"(["Vocabulary","",[],[]])"), minimal);
  const GenerateTemplateCardsInput generate{"d", "t", 2, {}, {}, std::nullopt, std::nullopt};
  EXPECT_EQ(decode_input<GenerateTemplateCardsInput>(R"({"deckId":"d","templateId":"t","templateRevision":2,"values":[]})"),
            generate);

  expect_refusals<CreateCardTemplateInput>({
      {R"({"name":"n","description":null,"fields":[],"rules":[]})",
       "invalid type: unit value, expected a string"},
      {R"({"name":"n","fields":null,"rules":[]})", "invalid type: unit value, expected a sequence"},
      {R"({"name":"n","fields":[],"rules":[],"editorDraft":"x"})",
       R"(invalid type: string "x", expected struct EditorDraftCommitRef)"},
      {R"({"name":"n","fields":[],"rules":[],"editorDraft":3})",
       "invalid type: integer `3`, expected struct EditorDraftCommitRef"},
      {R"({"name":"n","fields":[],"rules":[],"editorDraft":{"draftId":"d"}})", "missing field `revision`"},
      {R"({"name":"n","fields":[],"rules":[],"templateId":"t"})",
       "unknown field `templateId`, expected one of `name`, `description`, `fields`, `rules`, `assetDraftId`, "
       "`editorDraft`"},
      {R"({"rules":[],"description":"x"})", "missing field `name`"},
      {R"({"name":"n"})", "missing field `fields`"},
  });
  expect_refusals<UpdateCardTemplateInput>({
      {R"({"templateId":"t","revision":3.0,"name":"n","fields":[],"rules":[]})",
       "invalid type: floating point `3.0`, expected i64"},
      {R"({"templateId":"t","revision":-1,"name":"n","fields":[],"rules":[]})", "decoded"},
      {R"({"name":"n","fields":[],"rules":[]})", "missing field `templateId`"},
  });
  expect_refusals<GenerateTemplateCardsInput>({
      {R"({"deckId":"d","templateId":"t","templateRevision":1,"values":[],"tags":null})",
       "invalid type: unit value, expected a sequence"},
      {R"({"deckId":"d","templateId":"t","templateRevision":1,"values":[],"tags":["a",2]})",
       "invalid type: integer `2`, expected a string"},
  });
  expect_refusals<PreviewTemplateCardsInput>({
      {R"({"templateId":"t","values":[]})", "missing field `templateRevision`"},
      {R"({"templateId":"t","templateRevision":"3","values":[]})", R"(invalid type: string "3", expected i64)"},
      {R"({"templateId":"t","templateRevision":3,"values":[],"deckId":"d"})",
       "unknown field `deckId`, expected one of `templateId`, `templateRevision`, `values`"},
  });
}

TEST(CardTemplateInputs, FieldRuleAndValueElementsDecodeByTheirOwnRecords) {
  const auto fields = [](std::string_view field) {
    return refusal_of<CreateCardTemplateInput>(R"({"name":"n","rules":[],"fields":[)" + std::string(field) + "]}");
  };
  EXPECT_EQ(fields(R"({"name":"Front","x":1})"), "unknown field `x`, expected one of `id`, `name`, `description`");
  EXPECT_EQ(fields("[]"), "invalid length 1, expected struct CardTemplateFieldInput with 3 elements");
  EXPECT_EQ(fields(R"(["n"])"), "invalid length 1, expected struct CardTemplateFieldInput with 3 elements");
  EXPECT_EQ(fields(R"([null,"Front"])"), "decoded");
  EXPECT_EQ(fields(R"(["f1","Front","hint"])"), "decoded");
  EXPECT_EQ(fields(R"(["f1","Front","hint",1])"), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(fields(R"({"name":"Front","description":null})"), "invalid type: unit value, expected a string");
  EXPECT_EQ(fields("5"), "invalid type: integer `5`, expected struct CardTemplateFieldInput");

  const auto field = decode_input<CardTemplateFieldInput>(R"({"name":"Front"})");
  EXPECT_EQ(field, (CardTemplateFieldInput{std::nullopt, "Front", ""}));

  // Rule documents are free JSON values, null kept; the array form is exactly four elements.
  auto rule = decode_input<CardTemplateRuleInput>(R"({"name":"r","frontDoc":null,"backDoc":{"type":"doc","content":[1]}})");
  ASSERT_TRUE(rule) << rule.error();
  EXPECT_TRUE(rule->front_doc.is_null());
  EXPECT_EQ(json::write(rule->back_doc), R"({"type":"doc","content":[1]})");
  EXPECT_EQ(refusal_of<CardTemplateRuleInput>(R"([null,"r",{}])"),
            "invalid length 3, expected struct CardTemplateRuleInput with 4 elements");
  EXPECT_EQ(refusal_of<CardTemplateRuleInput>(R"({"name":"r","frontDoc":1})"), "missing field `backDoc`");
  EXPECT_EQ(refusal_of<CardTemplateRuleInput>(R"({"name":"r","frontDoc":1,"backDoc":2,"side":3})"),
            "unknown field `side`, expected one of `id`, `name`, `frontDoc`, `backDoc`");

  auto generate = decode_input<GenerateTemplateCardsInput>(
      R"({"deckId":"d","templateId":"t","templateRevision":1,"values":[{"fieldId":"f","doc":null,"text":"x"},["g",[1],"y"]]})");
  ASSERT_TRUE(generate) << generate.error();
  ASSERT_EQ(generate->values.size(), 2u);
  EXPECT_TRUE(generate->values[0].doc.is_null());
  EXPECT_EQ(json::write(generate->values[1].doc), "[1]");
  EXPECT_EQ(refusal_of<GenerateTemplateCardsInput>(
                R"({"deckId":"d","templateId":"t","templateRevision":1,"values":[{"fieldId":"f","doc":{}}]})"),
            "missing field `text`");
}

}  // namespace
}  // namespace tamrel
