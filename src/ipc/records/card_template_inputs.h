// The input records of the card-template commands: creating and editing a template (a name, a
// description, its fields and its rules, each rule with a front and a back document), and
// previewing or generating the cards a template gives for a set of field values. The rule
// documents and field-value documents are kept as free JSON values, null included; every check
// of content is the template operations'. `description`, `tags`, `assetDraftId` and
// `editorDraft` may also be left off the end of the array form. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "editor_drafts/editor_draft_inputs.h"

namespace tamrel {

// One field of a template. `id` is none for a new field; the array form takes 2 or 3 elements,
// yet counts a missing `name` as position 1 since `id` may be passed over.
struct CardTemplateFieldInput {
  std::optional<std::string> id;
  std::string name;
  std::string description;
  friend bool operator==(const CardTemplateFieldInput&, const CardTemplateFieldInput&) = default;
};
constexpr auto describe_json(json::For<CardTemplateFieldInput>) {
  using R = CardTemplateFieldInput;
  return json::record<R>("CardTemplateFieldInput", json::optional_with_default("id", &R::id),
                         json::required("name", &R::name), json::defaulted("description", &R::description));
}

// One rule of a template: the documents of the front and the back of the card it makes.
struct CardTemplateRuleInput {
  std::optional<std::string> id;
  std::string name;
  json::Value front_doc;
  json::Value back_doc;
  friend bool operator==(const CardTemplateRuleInput&, const CardTemplateRuleInput&) = default;
};
constexpr auto describe_json(json::For<CardTemplateRuleInput>) {
  using R = CardTemplateRuleInput;
  return json::record<R>("CardTemplateRuleInput", json::optional("id", &R::id), json::required("name", &R::name),
                         json::required("frontDoc", &R::front_doc), json::required("backDoc", &R::back_doc));
}

// The value of one template field: its document and its plain text.
struct TemplateValueInput {
  std::string field_id;
  json::Value doc;
  std::string text;
  friend bool operator==(const TemplateValueInput&, const TemplateValueInput&) = default;
};
constexpr auto describe_json(json::For<TemplateValueInput>) {
  using R = TemplateValueInput;
  return json::record<R>("TemplateValueInput", json::required("fieldId", &R::field_id),
                         json::required("doc", &R::doc), json::required("text", &R::text));
}

// `create_card_template`.
struct CreateCardTemplateInput {
  std::string name;
  std::string description;
  std::vector<CardTemplateFieldInput> fields;
  std::vector<CardTemplateRuleInput> rules;
  std::optional<std::string> asset_draft_id;
  std::optional<EditorDraftCommitRef> editor_draft;
  friend bool operator==(const CreateCardTemplateInput&, const CreateCardTemplateInput&) = default;
};
constexpr auto describe_json(json::For<CreateCardTemplateInput>) {
  using R = CreateCardTemplateInput;
  return json::record<R>("CreateCardTemplateInput", json::required("name", &R::name),
                         json::defaulted("description", &R::description), json::required("fields", &R::fields),
                         json::required("rules", &R::rules),
                         json::optional_with_default("assetDraftId", &R::asset_draft_id),
                         json::optional_with_default("editorDraft", &R::editor_draft));
}

// `update_card_template`: the template and the revision the edit is based on, then the same
// six members as the create record.
struct UpdateCardTemplateInput {
  std::string template_id;
  std::int64_t revision = 0;
  std::string name;
  std::string description;
  std::vector<CardTemplateFieldInput> fields;
  std::vector<CardTemplateRuleInput> rules;
  std::optional<std::string> asset_draft_id;
  std::optional<EditorDraftCommitRef> editor_draft;
  friend bool operator==(const UpdateCardTemplateInput&, const UpdateCardTemplateInput&) = default;
};
constexpr auto describe_json(json::For<UpdateCardTemplateInput>) {
  using R = UpdateCardTemplateInput;
  return json::record<R>("UpdateCardTemplateInput", json::required("templateId", &R::template_id),
                         json::required("revision", &R::revision), json::required("name", &R::name),
                         json::defaulted("description", &R::description), json::required("fields", &R::fields),
                         json::required("rules", &R::rules),
                         json::optional_with_default("assetDraftId", &R::asset_draft_id),
                         json::optional_with_default("editorDraft", &R::editor_draft));
}

// `preview_template_cards`.
struct PreviewTemplateCardsInput {
  std::string template_id;
  std::int64_t template_revision = 0;
  std::vector<TemplateValueInput> values;
  friend bool operator==(const PreviewTemplateCardsInput&, const PreviewTemplateCardsInput&) = default;
};
constexpr auto describe_json(json::For<PreviewTemplateCardsInput>) {
  using R = PreviewTemplateCardsInput;
  return json::record<R>("PreviewTemplateCardsInput", json::required("templateId", &R::template_id),
                         json::required("templateRevision", &R::template_revision),
                         json::required("values", &R::values));
}

// `generate_cards_from_template`: the cards go into `deckId` with `tags`.
struct GenerateTemplateCardsInput {
  std::string deck_id;
  std::string template_id;
  std::int64_t template_revision = 0;
  std::vector<TemplateValueInput> values;
  std::vector<std::string> tags;
  std::optional<std::string> asset_draft_id;
  std::optional<EditorDraftCommitRef> editor_draft;
  friend bool operator==(const GenerateTemplateCardsInput&, const GenerateTemplateCardsInput&) = default;
};
constexpr auto describe_json(json::For<GenerateTemplateCardsInput>) {
  using R = GenerateTemplateCardsInput;
  return json::record<R>("GenerateTemplateCardsInput", json::required("deckId", &R::deck_id),
                         json::required("templateId", &R::template_id),
                         json::required("templateRevision", &R::template_revision),
                         json::required("values", &R::values), json::defaulted("tags", &R::tags),
                         json::optional_with_default("assetDraftId", &R::asset_draft_id),
                         json::optional_with_default("editorDraft", &R::editor_draft));
}

}  // namespace tamrel
