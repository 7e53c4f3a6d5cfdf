// The start-up reconciliation of the durable editor drafts: once per start, as the editor-draft
// step of the recovery sweep (startup/external_file_recovery.h), every 'active' draft whose
// stored state can no longer be trusted is set aside as 'conflicted': a payload that breaks the
// payload rules in force, an image draft that was canceled or removed, or a row that cannot be
// read at all (an unknown kind, a payload that is not JSON), which is logged. A damaged row thus
// never fails the start-up; the clock, the lock and SQL failures still end the run.
//
// Each draft set aside gets one UPDATE by identifier and state: `conflicted_at` = `updated_at` =
// the run's one clock reading and revision + 1, its payload untouched. The run opens no
// transaction, so a run that fails keeps the drafts it already set aside. It holds the
// connection lock for its whole length; it runs on the start-up's thread.
#pragma once

#include "base/command_error.h"
#include "database/database.h"

namespace tamrel {

class ExternalFileRecovery;

Result<void> reconcile_active_editor_drafts(const database::Database& database);

// Registers the reconciliation at the editor-drafts rank of the recovery sweep (after the
// staging settlement and the transfer sweep, before the deletion steps). Call on the wiring
// thread before start-up runs.
void register_editor_draft_recovery_step(ExternalFileRecovery& recovery);

}  // namespace tamrel
