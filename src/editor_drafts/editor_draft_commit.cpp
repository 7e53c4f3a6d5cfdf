#include "editor_drafts/editor_draft_commit.h"

#include <filesystem>
#include <set>
#include <vector>

#include "asset_lifecycle/asset_ledger.h"
#include "asset_lifecycle/image_drafts.h"
#include "asset_lifecycle/ledger_sql.h"
#include "database/identifiers.h"
#include "database/immediate_transaction.h"
#include "editor_drafts/editor_draft_errors.h"
#include "editor_drafts/editor_draft_store.h"
#include "platform/wall_clock.h"

namespace tamrel {
namespace {

namespace label = editor_draft_errors::label;

constexpr std::string_view kDiscardedReason = "durable editor draft discarded";

Result<void> check_draft_reference(std::string_view draft_id, std::int64_t revision) {
  if (auto valid = database::validate_identifier(draft_id, label::draft); !valid) return valid;
  if (revision < 1) return std::unexpected(editor_draft_errors::invalid_revision());
  return {};
}

}  // namespace

Result<void> check_editor_draft_binding(const EditorDraftRecord& draft, EditorDraftKind kind,
                                        const std::optional<std::string>& target_entity_id,
                                        std::optional<std::int64_t> base_revision,
                                        const std::optional<std::string>& asset_draft_id) {
  if (draft.draft_kind != kind) return std::unexpected(editor_draft_errors::kind_mismatch());
  if (draft.target_entity_id && draft.target_entity_id != target_entity_id) {
    return std::unexpected(editor_draft_errors::target_mismatch());
  }
  if (draft.base_revision != base_revision) return std::unexpected(editor_draft_errors::base_changed());
  if (draft.asset_draft_id != asset_draft_id) return std::unexpected(editor_draft_errors::asset_mismatch());
  return {};
}

Result<void> mark_editor_draft_committed(sqlite::Connection& connection,
                                         const std::optional<EditorDraftCommitRef>& reference, EditorDraftKind kind,
                                         const std::optional<std::string>& target_entity_id,
                                         std::optional<std::int64_t> base_revision,
                                         const std::optional<std::string>& asset_draft_id, std::int64_t now) {
  if (!reference) return {};
  if (auto valid = database::validate_identifier(reference->draft_id, label::draft); !valid) return valid;
  if (target_entity_id) {
    if (auto valid = database::validate_identifier(*target_entity_id, label::target); !valid) return valid;
  }
  if (asset_draft_id) {
    if (auto valid = database::validate_identifier(*asset_draft_id, label::asset_draft); !valid) return valid;
  }
  if (base_revision && *base_revision < 1) return std::unexpected(editor_draft_errors::invalid_base_revision());
  if (reference->revision < 1) return std::unexpected(editor_draft_errors::invalid_revision());

  auto draft = load_editor_draft(connection, reference->draft_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  if (auto bound = check_editor_draft_binding(*draft, kind, target_entity_id, base_revision, asset_draft_id); !bound) {
    return bound;
  }
  if (draft->state == editor_draft_state::committed) {
    if (target_entity_id) return {};
    return std::unexpected(editor_draft_errors::already_committed());
  }
  if (draft->state != editor_draft_state::active || draft->revision != reference->revision) {
    return std::unexpected(editor_draft_errors::changed_before_final_save());
  }
  auto changed = ledger_sql::execute(
      connection,
      "UPDATE editor_drafts SET state = 'committed', target_entity_id = COALESCE(?3, target_entity_id), "
      "committed_at = ?4, updated_at = ?4, revision = revision + 1 "
      "WHERE id = ?1 AND revision = ?2 AND state = 'active'",
      draft->id, draft->revision, target_entity_id, now);
  if (!changed) return std::unexpected(std::move(changed.error()));
  if (*changed != 1) return std::unexpected(editor_draft_errors::changed_before_final_save());
  return {};
}

Result<void> commit_editor_draft(const database::Database& database, const CommitEditorDraftInput& input) {
  if (auto valid = database::validate_identifier(input.draft_id, label::draft); !valid) return valid;
  if (input.target_entity_id) {
    if (auto valid = database::validate_identifier(*input.target_entity_id, label::target); !valid) return valid;
  }
  if (input.revision < 1) return std::unexpected(editor_draft_errors::invalid_revision());

  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto draft = load_editor_draft(connection, input.draft_id);
    if (!draft) return std::unexpected(std::move(draft.error()));
    if (auto bound = check_editor_draft_binding(*draft, draft->draft_kind, input.target_entity_id,
                                                draft->base_revision, draft->asset_draft_id);
        !bound) {
      return bound;
    }
    if (draft->state == editor_draft_state::committed) return {};
    if (draft->state != editor_draft_state::active || draft->revision != input.revision) {
      return std::unexpected(editor_draft_errors::changed_before_final_save());
    }
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));

    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    if (draft->asset_draft_id) {
      auto staged = asset_lifecycle::count_staged_draft_assets(connection, *draft->asset_draft_id);
      if (!staged) return std::unexpected(std::move(staged.error()));
      if (*staged > 0) return std::unexpected(editor_draft_errors::assets_not_committed());
      if (auto done = asset_lifecycle::commit_image_draft(connection, *draft->asset_draft_id, *now); !done) return done;
    }
    if (auto marked = mark_editor_draft_committed(connection, EditorDraftCommitRef{draft->id, input.revision},
                                                  draft->draft_kind, input.target_entity_id, draft->base_revision,
                                                  draft->asset_draft_id, *now);
        !marked) {
      return marked;
    }
    return transaction->commit();
  });
}

Result<void> discard_editor_draft(const database::Database& database, const AppPaths& paths,
                                  const DiscardEditorDraftInput& input, const EditorDraftCommittedHook& committed) {
  if (auto checked = check_draft_reference(input.draft_id, input.revision); !checked) return checked;

  // Filled only once the transaction has committed, so a failure never removes a file.
  std::vector<std::filesystem::path> released;
  auto discarded = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto draft = load_editor_draft(connection, input.draft_id);
    if (!draft) return std::unexpected(std::move(draft.error()));
    if (draft->state == editor_draft_state::discarded || draft->state == editor_draft_state::committed) return {};
    if (draft->revision != input.revision) return std::unexpected(editor_draft_errors::changed_before_discard());
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));

    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    std::vector<std::filesystem::path> to_release;
    if (draft->asset_draft_id) {
      auto retired =
          asset_lifecycle::mark_asset_deleted(connection, paths, *draft->asset_draft_id, {}, *now, kDiscardedReason);
      if (!retired) return std::unexpected(std::move(retired.error()));
      to_release = std::move(*retired);
      if (auto canceled = asset_lifecycle::cancel_image_draft(connection, *draft->asset_draft_id, *now); !canceled) {
        return canceled;
      }
    }
    // A conflicted draft loses its `conflicted_at`: the table allows one end stamp per row, and
    // the state and revision already record that it was set aside.
    auto changed = ledger_sql::execute(
        connection,
        "UPDATE editor_drafts SET state = 'discarded', discarded_at = ?3, updated_at = ?3, conflicted_at = NULL, "
        "revision = revision + 1 WHERE id = ?1 AND revision = ?2 AND state IN ('active', 'conflicted')",
        draft->id, draft->revision, *now);
    if (!changed) return std::unexpected(std::move(changed.error()));
    if (*changed != 1) return std::unexpected(editor_draft_errors::changed_before_discard());
    if (auto done = transaction->commit(); !done) return done;
    released = std::move(to_release);
    if (committed) committed(connection);
    return {};
  });
  asset_lifecycle::remove_asset_files(released);
  return discarded;
}

}  // namespace tamrel
