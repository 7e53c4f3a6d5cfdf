// The start-up failure report: what the learner gets when the durable start-up failed and no
// library command can work. The failure text is split into stage and detail; a failure under an
// `upgrade_` stage (other than a pre-public library) takes the upgrade path, every other one the
// plain path. Either way the report logs the reason and the stage, writes one line to standard
// error, hides the main window and shows a native dialog whose wording depends on the kind of
// failure; closing that dialog ends the process with status 78 (the upgrade path's dialogs
// decide that themselves). Nothing inside the report can fail it: a missing window, a data
// directory the shell cannot name or an unreadable recovery state change only what is shown.
//
// Called once per process by the start-up task, on a worker thread; the dialogs are shown by the
// shell without blocking it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "startup/upgrade_registry.h"

namespace tamrel {

void report_startup_failure(Shell& shell, std::string_view failure_text,
                            const UpgradeRegistry& upgrades = upgrade_registry());

// The message of the pre-public dialog for a data directory (none: the shell could not name
// it). The directory is pasted into command lines the learner is told to run: in double quotes
// as it is when it holds none of `"`, `$`, backquote or backslash, otherwise in POSIX single
// quotes, so that no character of it changes what the commands do.
std::string pre_public_recovery_text(const std::optional<std::string>& data_directory);

}  // namespace tamrel
