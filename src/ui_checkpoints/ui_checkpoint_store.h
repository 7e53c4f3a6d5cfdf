// The checkpoint files in "device-state" under the application data directory: reading with the
// fall-back to the version-1 file and its conversion, moving an unusable file aside under
// "invalid-ui-checkpoint-v{N}.json.quarantine", the durable writer, and the save step behind
// `save_ui_checkpoint`. Removing and clearing the files, and the save's sequence of clock,
// check, write and removal of the older file, are library_session/ui_checkpoint_files.h's.
//
// A damaged or invalid file never fails a load: it is quarantined and the load answers none.
// What a load does answer as an error is a file failure (read, move, sync, removal) or a failed
// write of a converted record, and the files then stay as they were at that step.
//
// The operations take no lock: they run only from the checkpoint commands, one at a time on the
// commands lane. Any thread otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/command_error.h"
#include "paths/app_paths.h"
#include "ui_checkpoints/ui_checkpoint.h"

namespace tamrel {

// The most bytes a checkpoint file or an encoded checkpoint may have.
inline constexpr std::size_t kMaximumUiCheckpointBytes = 65'536;

// "invalid-ui-checkpoint-v{version}.json.quarantine" in "device-state".
std::filesystem::path quarantined_ui_checkpoint_path(const AppPaths& paths, int version);

// The file's bytes, none when it does not exist, or "file_error" for any other read failure.
// At most one byte past the limit is read: an empty file or one above 65,536 bytes answers
// empty content, which no reader accepts.
Result<std::optional<std::string>> read_checkpoint_file(const std::filesystem::path& path);

// Moves the bad file to its quarantine name, replacing an earlier one, and syncs its folder; a
// file that has meanwhile disappeared counts as moved.
Result<void> quarantine_ui_checkpoint(const AppPaths& paths, const std::filesystem::path& bad_file, int version);

// Encodes the record (no checks: callers validate first), refuses more than 65,536 bytes with
// "ui_checkpoint_too_large", creates "device-state" when missing and durably replaces
// "ui-checkpoint-v2.json".
Result<void> write_ui_checkpoint(const AppPaths& paths, const UiCheckpointDto& checkpoint);

// The body of `get_ui_checkpoint`: the version-2 file when usable, else the converted version-1
// file (written as version 2, the older file then removed), else none.
Result<std::optional<UiCheckpointDto>> load_ui_checkpoint(const AppPaths& paths);

// The body of `save_ui_checkpoint`: stamps the clock's time and version 2, validates, writes,
// then removes the version-1 file. A refused record touches no file.
Result<UiCheckpointDto> store_ui_checkpoint(const AppPaths& paths, SaveUiCheckpointInput input);

}  // namespace tamrel
