// EditorDraftRecord: one durable editor draft as open, autosave and list answer it, encoded as
// one JSON object with its 13 members in this order, every member present, an absent value as
// null, the kind by its stored name and the payload as the JSON object itself. The state is
// passed through as stored. Also the stored names of the draft kinds and states. Plain values;
// any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/codec.h"
#include "editor_drafts/editor_draft_inputs.h"

namespace tamrel {

// The stored states of a draft.
namespace editor_draft_state {
inline constexpr std::string_view active = "active";
inline constexpr std::string_view committed = "committed";
inline constexpr std::string_view discarded = "discarded";
inline constexpr std::string_view conflicted = "conflicted";
}  // namespace editor_draft_state

// "card", "template", "bulk_cards" or "ai_profile".
std::string_view editor_draft_kind_name(EditorDraftKind kind);
// The kind of a stored name, matched exactly; none for any other text.
std::optional<EditorDraftKind> editor_draft_kind_from_name(std::string_view name);
// Card and template drafts own an image draft; the other kinds hold no managed images.
bool editor_draft_kind_has_images(EditorDraftKind kind);

struct EditorDraftRecord {
  std::string id;
  EditorDraftKind draft_kind = EditorDraftKind::card;
  std::optional<std::string> target_entity_id;
  std::optional<std::string> context_entity_id;
  std::optional<std::int64_t> base_revision;
  std::int64_t payload_schema_version = 1;
  json::Value payload;
  std::int64_t revision = 1;
  std::string state;
  std::optional<std::string> asset_draft_id;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t last_opened_at = 0;
  friend bool operator==(const EditorDraftRecord&, const EditorDraftRecord&) = default;
};
constexpr auto describe_json(json::For<EditorDraftRecord>) {
  return json::record<EditorDraftRecord>(
      "EditorDraftRecord", json::required("id", &EditorDraftRecord::id),
      json::required("draftKind", &EditorDraftRecord::draft_kind),
      json::optional("targetEntityId", &EditorDraftRecord::target_entity_id),
      json::optional("contextEntityId", &EditorDraftRecord::context_entity_id),
      json::optional("baseRevision", &EditorDraftRecord::base_revision),
      json::required("payloadSchemaVersion", &EditorDraftRecord::payload_schema_version),
      json::required("payload", &EditorDraftRecord::payload), json::required("revision", &EditorDraftRecord::revision),
      json::required("state", &EditorDraftRecord::state),
      json::optional("assetDraftId", &EditorDraftRecord::asset_draft_id),
      json::required("createdAt", &EditorDraftRecord::created_at),
      json::required("updatedAt", &EditorDraftRecord::updated_at),
      json::required("lastOpenedAt", &EditorDraftRecord::last_opened_at));
}

}  // namespace tamrel
