// Input records of the editor-draft commands (open, autosave, commit, discard), the reference to
// a draft that the final saves of other domains carry, and the kinds of draft. Identifiers,
// revisions and payloads are judged by the draft operations, not here: a null payload decodes
// (the payload rules refuse it later), a null `assetIds` does not. Plain values; any thread.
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

// `commit_editor_draft`.
struct CommitEditorDraftInput {
  std::string draft_id;
  std::int64_t revision = 0;
  std::optional<std::string> target_entity_id;
  friend bool operator==(const CommitEditorDraftInput&, const CommitEditorDraftInput&) = default;
};
constexpr auto describe_json(json::For<CommitEditorDraftInput>) {
  return json::record<CommitEditorDraftInput>(
      "CommitEditorDraftInput", json::required("draftId", &CommitEditorDraftInput::draft_id),
      json::required("revision", &CommitEditorDraftInput::revision),
      json::optional("targetEntityId", &CommitEditorDraftInput::target_entity_id));
}

// `discard_editor_draft`.
struct DiscardEditorDraftInput {
  std::string draft_id;
  std::int64_t revision = 0;
  friend bool operator==(const DiscardEditorDraftInput&, const DiscardEditorDraftInput&) = default;
};
constexpr auto describe_json(json::For<DiscardEditorDraftInput>) {
  return json::record<DiscardEditorDraftInput>("DiscardEditorDraftInput",
                                               json::required("draftId", &DiscardEditorDraftInput::draft_id),
                                               json::required("revision", &DiscardEditorDraftInput::revision));
}

// The draft that a final save commits together with the item it saves (member `editorDraft` of
// the card, question, template, bulk-card and AI-profile save inputs): an object with exactly
// these two keys, or the array of the two values.
struct EditorDraftCommitRef {
  std::string draft_id;
  std::int64_t revision = 0;
  friend bool operator==(const EditorDraftCommitRef&, const EditorDraftCommitRef&) = default;
};
constexpr auto describe_json(json::For<EditorDraftCommitRef>) {
  return json::record<EditorDraftCommitRef>("EditorDraftCommitRef",
                                            json::required("draftId", &EditorDraftCommitRef::draft_id),
                                            json::required("revision", &EditorDraftCommitRef::revision));
}

}  // namespace tamrel
