#include "editor_drafts/editor_draft_reconciliation.h"

#include "asset_lifecycle/image_drafts.h"
#include "asset_lifecycle/ledger_sql.h"
#include "editor_drafts/editor_draft_errors.h"
#include "editor_drafts/editor_draft_payload.h"
#include "editor_drafts/editor_draft_store.h"
#include "platform/wall_clock.h"
#include "startup/external_file_recovery.h"

namespace tamrel {
namespace {

// Whether a readable active draft may stay active: its payload passes the rules and its image
// draft, if it has one, is still there and not canceled.
Result<bool> stays_active(sqlite::Connection& connection, const EditorDraftRecord& draft) {
  if (!validate_editor_draft_payload(draft.draft_kind, draft.payload_schema_version, draft.payload)) return false;
  if (!draft.asset_draft_id) return true;
  return asset_lifecycle::image_draft_is_present(connection, *draft.asset_draft_id);
}

Result<void> set_aside(sqlite::Connection& connection, std::string_view draft_id, std::int64_t now) {
  auto changed = ledger_sql::execute(connection,
                                     "UPDATE editor_drafts SET state = 'conflicted', conflicted_at = ?2, "
                                     "updated_at = ?2, revision = revision + 1 WHERE id = ?1 AND state = 'active'",
                                     draft_id, now);
  if (!changed) return std::unexpected(std::move(changed.error()));
  return {};
}

}  // namespace

Result<void> reconcile_active_editor_drafts(const database::Database& database) {
  return database::with_connection(database, [](sqlite::Connection& connection) -> Result<void> {
    auto ids = active_editor_draft_ids(connection);
    if (!ids) return std::unexpected(std::move(ids.error()));
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));
    for (const std::string& id : *ids) {
      auto stored = read_stored_editor_draft(connection, id);
      if (!stored) return std::unexpected(std::move(stored.error()));
      if (!*stored) return std::unexpected(editor_draft_errors::not_found());
      auto draft = read_editor_draft_row(std::move(**stored));
      bool keep = false;
      if (draft) {
        auto trusted = stays_active(connection, *draft);
        if (!trusted) return std::unexpected(std::move(trusted.error()));
        keep = *trusted;
      } else {
        draft.error().log(id, "set aside as conflicted");
      }
      if (keep) continue;
      if (auto done = set_aside(connection, id, *now); !done) return done;
    }
    return {};
  });
}

void register_editor_draft_recovery_step(ExternalFileRecovery& recovery) {
  recovery.register_step(RecoveryStep::EditorDrafts,
                         [](const database::Database& database, const AppPaths&) {
                           return reconcile_active_editor_drafts(database);
                         });
}

}  // namespace tamrel
