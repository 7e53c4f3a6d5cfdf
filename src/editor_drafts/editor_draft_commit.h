// The two ends of a durable draft. mark_editor_draft_committed is the step that the final save
// of a card, question, template, bulk-card set or AI provider profile runs inside its own write
// transaction, after writing the item and before COMMIT: its failure must make the caller roll
// the whole save back, so that the item is never saved without its draft ending.
// commit_editor_draft commits a draft in a transaction of its own once the item is saved and its
// images promoted; discard_editor_draft gives a draft up and releases the images only it used.
// Both end states are final: a repeated commit with a target, a repeated commit_editor_draft and
// a repeated discard succeed without writing.
//
// The marker runs on the caller's thread under the connection lock the caller holds and takes
// no lock; the two commands run on the commands lane and hold the lock from their first read to
// their last write. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/command_error.h"
#include "database/database.h"
#include "editor_drafts/editor_draft_inputs.h"
#include "editor_drafts/editor_draft_operations.h"
#include "editor_drafts/editor_draft_record.h"
#include "paths/app_paths.h"

namespace tamrel {

// In order: the kind ("editor_draft_kind_mismatch"); a draft with a target accepts only that
// target ("editor_draft_target_mismatch"), one without accepts any or none; the base revisions
// both absent or equal ("editor_draft_base_changed"); the image drafts both absent or equal
// texts ("editor_draft_asset_mismatch").
Result<void> check_editor_draft_binding(const EditorDraftRecord& draft, EditorDraftKind kind,
                                        const std::optional<std::string>& target_entity_id,
                                        std::optional<std::int64_t> base_revision,
                                        const std::optional<std::string>& asset_draft_id);

// No reference: nothing read or written. Otherwise the identifiers and revisions are checked,
// the draft loaded and bound to the save, and by its state: 'active' at the reference's
// revision becomes 'committed' (target set when given, `committed_at` = `updated_at` = `now`,
// revision + 1) in one conditional UPDATE; 'committed' succeeds without writing when a target is
// given and answers "editor_draft_already_committed" when none is; anything else answers
// "editor_draft_changed".
Result<void> mark_editor_draft_committed(sqlite::Connection& connection,
                                         const std::optional<EditorDraftCommitRef>& reference, EditorDraftKind kind,
                                         const std::optional<std::string>& target_entity_id,
                                         std::optional<std::int64_t> base_revision,
                                         const std::optional<std::string>& asset_draft_id, std::int64_t now);

// A committed draft succeeds at once, whatever the revision. An active draft at the input's
// revision is committed in one transaction: its image draft must hold no image still staged
// ("editor_draft_assets_not_committed"), and is then committed too.
Result<void> commit_editor_draft(const database::Database& database, const CommitEditorDraftInput& input);

// A committed or discarded draft succeeds at once, whatever the revision. Otherwise, at the
// input's revision, in one transaction: the images of its image draft that no saved content uses
// are retired and the image draft canceled, then the draft becomes 'discarded'. The released
// files are removed after COMMIT, outside the connection lock.
Result<void> discard_editor_draft(const database::Database& database, const AppPaths& paths,
                                  const DiscardEditorDraftInput& input,
                                  const EditorDraftCommittedHook& committed = {});

}  // namespace tamrel
