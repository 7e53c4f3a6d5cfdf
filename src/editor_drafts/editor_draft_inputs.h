// Input records of the editor-draft commands that open and autosave a draft, and the kinds of
// draft. Identifiers, revisions and payloads are judged by the draft operations, not here: a
// null payload decodes (the payload rules refuse it later), a null `assetIds` does not. Plain
// values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// The authoring workflow a draft belongs to.
enum class EditorDraftKind { card, template_, bulk_cards, ai_profile };
constexpr auto describe_json(json::For<EditorDraftKind>) {
  return json::enumeration<EditorDraftKind>("EditorDraftKind", {{EditorDraftKind::card, "card"},
                                                                {EditorDraftKind::template_, "template"},
                                                                {EditorDraftKind::bulk_cards, "bulk_cards"},
                                                                {EditorDraftKind::ai_profile, "ai_profile"}});
}

// `open_editor_draft`.
struct OpenEditorDraftInput {
  std::string operation_id;
  EditorDraftKind draft_kind = EditorDraftKind::card;
  std::optional<std::string> target_entity_id;
  std::optional<std::string> context_entity_id;
  std::optional<std::int64_t> base_revision;
  std::int64_t payload_schema_version = 1;
  json::Value initial_payload;
  friend bool operator==(const OpenEditorDraftInput&, const OpenEditorDraftInput&) = default;
};
constexpr auto describe_json(json::For<OpenEditorDraftInput>) {
  return json::record<OpenEditorDraftInput>(
      "OpenEditorDraftInput", json::required("operationId", &OpenEditorDraftInput::operation_id),
      json::required("draftKind", &OpenEditorDraftInput::draft_kind),
      json::optional("targetEntityId", &OpenEditorDraftInput::target_entity_id),
      json::optional("contextEntityId", &OpenEditorDraftInput::context_entity_id),
      json::optional("baseRevision", &OpenEditorDraftInput::base_revision),
      json::defaulted("payloadSchemaVersion", &OpenEditorDraftInput::payload_schema_version),
      json::required("initialPayload", &OpenEditorDraftInput::initial_payload));
}

// `save_editor_draft`.
struct SaveEditorDraftInput {
  std::string draft_id;
  std::int64_t revision = 0;
  std::int64_t payload_schema_version = 0;
  json::Value payload;
  std::vector<std::string> asset_ids;
  friend bool operator==(const SaveEditorDraftInput&, const SaveEditorDraftInput&) = default;
};
constexpr auto describe_json(json::For<SaveEditorDraftInput>) {
  return json::record<SaveEditorDraftInput>(
      "SaveEditorDraftInput", json::required("draftId", &SaveEditorDraftInput::draft_id),
      json::required("revision", &SaveEditorDraftInput::revision),
      json::required("payloadSchemaVersion", &SaveEditorDraftInput::payload_schema_version),
      json::required("payload", &SaveEditorDraftInput::payload),
      json::defaulted("assetIds", &SaveEditorDraftInput::asset_ids));
}

}  // namespace tamrel
