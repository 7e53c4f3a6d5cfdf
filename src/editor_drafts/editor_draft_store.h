// The reads of the `editor_drafts` table: one draft by identifier (`load_editor_draft`), the
// draft that an open retry identifier created, the active draft of a kind for a target or a
// context, and the identifiers that the list and the start-up reconciliation walk.
//
// A stored row is read in two steps so that callers can tell an unreadable row (a kind that is
// none of the four names, a payload that is not JSON) from a failure of the database: the list
// leaves unreadable rows out and the reconciliation sets them aside, while SQL failures end both.
//
// Everything runs on a connection the caller holds inside the database wrapper and only reads.
// Any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/decode_error.h"
#include "database/sqlite/connection.h"
#include "editor_drafts/editor_draft_record.h"

namespace tamrel {

// One row as stored, before its kind and payload are read: every member of the draft but those
// two, which are kept as their stored texts.
struct StoredEditorDraft {
  EditorDraftRecord draft;
  std::string draft_kind;
  std::string payload_json;
};

// Why a stored row is not a readable draft: its kind text, or its payload's JSON failure.
struct UnreadableEditorDraft {
  std::optional<std::string> unknown_kind;
  std::optional<json::JsonDecodeError> payload_error;

  // What load_editor_draft answers for it: "invalid_editor_draft_kind", or the JSON failure
  // mapped (and logged) as "serialization_error".
  [[nodiscard]] CommandError to_error() const;
  // Logs it once ("editor_draft_unreadable", target "editor_drafts") with the draft and what
  // the caller does with it.
  void log(std::string_view draft_id, std::string_view consequence) const;
};

// The row of that identifier, or none.
Result<std::optional<StoredEditorDraft>> read_stored_editor_draft(sqlite::Connection& connection,
                                                                  std::string_view draft_id);

// The kind parsed from its name and the payload parsed with its properties in stored order.
std::expected<EditorDraftRecord, UnreadableEditorDraft> read_editor_draft_row(StoredEditorDraft row);

// The draft, whatever its state. No row: "editor_draft_not_found"; an unknown kind:
// "invalid_editor_draft_kind"; a payload that is not JSON: "serialization_error"; SQL failures:
// "database_error".
Result<EditorDraftRecord> load_editor_draft(sqlite::Connection& connection, std::string_view draft_id);

// The draft whose `open_operation_id` is the given retry identifier, or none.
Result<std::optional<EditorDraftRecord>> find_editor_draft_by_open_operation(sqlite::Connection& connection,
                                                                             std::string_view operation_id);

// With a target: the most recently updated active draft of the kind for that target. Without a
// target but with a context: the same among drafts without a target for that context. With
// neither: none, without a statement.
Result<std::optional<EditorDraftRecord>> find_active_editor_draft(sqlite::Connection& connection,
                                                                  EditorDraftKind kind,
                                                                  const std::optional<std::string>& target_entity_id,
                                                                  const std::optional<std::string>& context_entity_id);

// The drafts still recoverable ('active' or 'conflicted'), most recently updated first, ties by
// identifier ascending.
Result<std::vector<std::string>> recoverable_editor_draft_ids(sqlite::Connection& connection);

// The 'active' drafts in ascending identifier order.
Result<std::vector<std::string>> active_editor_draft_ids(sqlite::Connection& connection);

}  // namespace tamrel
