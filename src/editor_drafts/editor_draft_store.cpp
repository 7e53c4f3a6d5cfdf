#include "editor_drafts/editor_draft_store.h"

#include "asset_lifecycle/ledger_sql.h"
#include "base/json/text_reader.h"
#include "editor_drafts/editor_draft_errors.h"
#include "logging/diagnostic_event.h"
#include "logging/error_mapping.h"

namespace tamrel {
namespace {

// Steps a statement that selects one identifier per row and collects them.
Result<std::vector<std::string>> identifiers(sqlite::Connection& connection, ledger_sql::SqlText sql) {
  auto statement = ledger_sql::prepare_bound(connection, sql);
  if (!statement) return std::unexpected(std::move(statement.error()));
  std::vector<std::string> ids;
  for (;;) {
    auto row = ledger_sql::mapped(statement->step(), sql.location);
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return ids;
    std::string id;
    if (auto read = ledger_sql::read_row(*statement, sql.location, id); !read) return std::unexpected(read.error());
    ids.push_back(std::move(id));
  }
}

// The first identifier a lookup selects, loaded; none when it selects nothing.
template <class... Values>
Result<std::optional<EditorDraftRecord>> load_first(sqlite::Connection& connection, ledger_sql::SqlText sql,
                                                    const Values&... values) {
  auto statement = ledger_sql::prepare_bound(connection, sql, values...);
  if (!statement) return std::unexpected(std::move(statement.error()));
  auto row = ledger_sql::mapped(statement->step(), sql.location);
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::nullopt;
  std::string id;
  if (auto read = ledger_sql::read_row(*statement, sql.location, id); !read) return std::unexpected(read.error());
  auto draft = load_editor_draft(connection, id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  return std::move(*draft);
}

}  // namespace

CommandError UnreadableEditorDraft::to_error() const {
  if (payload_error) return json_error_to_app_error(*payload_error);
  return editor_draft_errors::invalid_kind();
}

void UnreadableEditorDraft::log(std::string_view draft_id, std::string_view consequence) const {
  json::Object fields{{"draftId", draft_id}, {"consequence", consequence}};
  if (unknown_kind) fields.insert_or_assign("draftKind", *unknown_kind);
  if (payload_error) fields.insert_or_assign("serializationError", payload_error->message());
  emit_diagnostic_event(DiagnosticLevel::error, "editor_drafts", "editor_draft_unreadable",
                        "A stored editor draft could not be read.", json::Value(std::move(fields)));
}

Result<std::optional<StoredEditorDraft>> read_stored_editor_draft(sqlite::Connection& connection,
                                                                  std::string_view draft_id) {
  const ledger_sql::SqlText sql =
      "SELECT draft_kind, target_entity_id, context_entity_id, base_revision, payload_schema_version, payload_json, "
      "revision, state, asset_draft_id, created_at, updated_at, last_opened_at FROM editor_drafts WHERE id = ?1";
  auto statement = ledger_sql::prepare_bound(connection, sql, draft_id);
  if (!statement) return std::unexpected(std::move(statement.error()));
  auto row = ledger_sql::mapped(statement->step(), sql.location);
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::nullopt;

  StoredEditorDraft stored;
  EditorDraftRecord& draft = stored.draft;
  draft.id = std::string(draft_id);
  if (auto read = ledger_sql::read_row(*statement, sql.location, stored.draft_kind, draft.target_entity_id,
                                       draft.context_entity_id, draft.base_revision, draft.payload_schema_version,
                                       stored.payload_json, draft.revision, draft.state, draft.asset_draft_id,
                                       draft.created_at, draft.updated_at, draft.last_opened_at);
      !read) {
    return std::unexpected(std::move(read.error()));
  }
  return stored;
}

std::expected<EditorDraftRecord, UnreadableEditorDraft> read_editor_draft_row(StoredEditorDraft row) {
  const auto kind = editor_draft_kind_from_name(row.draft_kind);
  if (!kind) return std::unexpected(UnreadableEditorDraft{.unknown_kind = std::move(row.draft_kind)});
  auto payload = json::parse(row.payload_json);
  if (!payload) return std::unexpected(UnreadableEditorDraft{.payload_error = std::move(payload.error())});
  row.draft.draft_kind = *kind;
  row.draft.payload = std::move(*payload);
  return std::move(row.draft);
}

Result<EditorDraftRecord> load_editor_draft(sqlite::Connection& connection, std::string_view draft_id) {
  auto stored = read_stored_editor_draft(connection, draft_id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!*stored) return std::unexpected(editor_draft_errors::not_found());
  auto draft = read_editor_draft_row(std::move(**stored));
  if (!draft) return std::unexpected(draft.error().to_error());
  return std::move(*draft);
}

Result<std::optional<EditorDraftRecord>> find_editor_draft_by_open_operation(sqlite::Connection& connection,
                                                                             std::string_view operation_id) {
  return load_first(connection, "SELECT id FROM editor_drafts WHERE open_operation_id = ?1", operation_id);
}

Result<std::optional<EditorDraftRecord>> find_active_editor_draft(sqlite::Connection& connection,
                                                                  EditorDraftKind kind,
                                                                  const std::optional<std::string>& target_entity_id,
                                                                  const std::optional<std::string>& context_entity_id) {
  const std::string_view kind_name = editor_draft_kind_name(kind);
  if (target_entity_id) {
    return load_first(connection,
                      "SELECT id FROM editor_drafts WHERE draft_kind = ?1 AND target_entity_id = ?2 "
                      "AND state = 'active' ORDER BY updated_at DESC LIMIT 1",
                      kind_name, *target_entity_id);
  }
  if (context_entity_id) {
    return load_first(connection,
                      "SELECT id FROM editor_drafts WHERE draft_kind = ?1 AND target_entity_id IS NULL "
                      "AND context_entity_id = ?2 AND state = 'active' ORDER BY updated_at DESC LIMIT 1",
                      kind_name, *context_entity_id);
  }
  return std::nullopt;
}

Result<std::vector<std::string>> recoverable_editor_draft_ids(sqlite::Connection& connection) {
  return identifiers(connection,
                     "SELECT id FROM editor_drafts WHERE state IN ('active', 'conflicted') "
                     "ORDER BY updated_at DESC, id ASC");
}

Result<std::vector<std::string>> active_editor_draft_ids(sqlite::Connection& connection) {
  return identifiers(connection, "SELECT id FROM editor_drafts WHERE state = 'active' ORDER BY id ASC");
}

}  // namespace tamrel
