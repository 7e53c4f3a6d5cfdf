// The operations behind the commands that keep an authoring editor recoverable while it is open:
// open_editor_draft finds or creates the draft, save_editor_draft autosaves the editor's payload
// and the images it uses, list_editor_drafts answers every draft still recoverable.
//
// Identifiers and the payload rules are checked before the database is touched. The connection
// lock is held from an operation's first read to its last write; writes run in one
// BEGIN IMMEDIATE transaction that a failure rolls back whole. Files of images an autosave
// releases are removed after COMMIT, once the lock is released, best effort.
//
// Called on the commands lane; any thread.
#pragma once

#include <functional>
#include <vector>

#include "base/command_error.h"
#include "database/database.h"
#include "editor_drafts/editor_draft_inputs.h"
#include "editor_drafts/editor_draft_record.h"
#include "paths/app_paths.h"

namespace tamrel {

// Observes an operation after its COMMIT, while the connection lock is still held (tests use it
// to see that released files are removed only after the lock is released).
using EditorDraftCommittedHook = std::function<void(sqlite::Connection&)>;

// Checks, then: the draft an earlier open with the same retry identifier created (it must match
// in kind, target, context and base revision, else "idempotency_conflict"), touched; else the
// active draft of the kind for the target or context, touched; else a new draft (with its
// persistent image draft for card and template drafts). Touching sets only `last_opened_at`.
Result<EditorDraftRecord> open_editor_draft(const database::Database& database, const OpenEditorDraftInput& input);

// Checks, then, in order: the draft must be 'active' ("editor_draft_inactive") at the given
// revision ("editor_draft_changed"); the payload rules for the stored kind; no images for kinds
// without an image draft. In one transaction: the images are checked, the draft's image links
// replaced, the image draft's other unused images retired, and the row updated (revision + 1
// unless the canonical bytes and the version are unchanged). Answers the draft as read back.
Result<EditorDraftRecord> save_editor_draft(const database::Database& database, const AppPaths& paths,
                                            const SaveEditorDraftInput& input,
                                            const EditorDraftCommittedHook& committed = {});

// The 'active' and 'conflicted' drafts, most recently updated first (ties by identifier), each
// with its payload. A row that cannot be read (unknown kind, payload not JSON) is left out and
// logged, so one damaged row never hides the others; SQL failures fail the list.
Result<std::vector<EditorDraftRecord>> list_editor_drafts(const database::Database& database);

}  // namespace tamrel
