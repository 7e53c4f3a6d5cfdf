// The files behind the interface checkpoint commands and the opening of a recovered editor
// draft. The checkpoint lives outside the library, in "device-state" under the data directory:
// "ui-checkpoint-v2.json" (current) and the older "ui-checkpoint-v1.json", which is removed
// whenever a checkpoint is saved or cleared. The checkpoint record, its check and its durable
// writer, and the editor draft loader, belong to the desktop services; the operations here take
// them as arguments.
//
// The checkpoint operations run on the commands lane, one at a time, so they never overlap
// within the process; touch_and_load_editor_draft runs on a connection the caller holds inside
// the database wrapper. Any thread otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "paths/app_paths.h"
#include "platform/wall_clock.h"

namespace tamrel {

inline constexpr std::string_view kDeviceStateDirectoryName = "device-state";
inline constexpr std::string_view kCurrentUiCheckpointFileName = "ui-checkpoint-v2.json";
inline constexpr std::string_view kOlderUiCheckpointFileName = "ui-checkpoint-v1.json";

std::filesystem::path current_ui_checkpoint_path(const AppPaths& paths);
std::filesystem::path older_ui_checkpoint_path(const AppPaths& paths);

// Removes a file; a file that does not exist counts as removed and ends there. After a removal
// the parent directory's entries are made durable. Failures answer "file_error" (logged).
Result<void> remove_file_durably(const std::filesystem::path& path);

// Removes the current checkpoint file, then the older one; the first failure stops.
Result<void> clear_ui_checkpoint_files(const AppPaths& paths);

// What saving needs from the checkpoint record's owner.
template <class Input, class Checkpoint>
struct UiCheckpointWriting {
  // The record of format version 2 made from the input, saved at `saved_at_unix_ms`.
  std::function<Checkpoint(Input input, std::int64_t saved_at_unix_ms)> build;
  std::function<Result<void>(const Checkpoint&)> validate;
  // Replaces the current checkpoint file durably.
  std::function<Result<void>(const AppPaths&, const Checkpoint&)> write;
};

// Clock, build, check, durable write, then removal of the older file (a failure there is the
// answer, with the new file in place). A failing clock answers "invalid_system_clock" with the
// clock's text and writes nothing.
template <class Input, class Checkpoint>
Result<Checkpoint> save_ui_checkpoint_file(const AppPaths& paths, Input input,
                                           const UiCheckpointWriting<Input, Checkpoint>& writing) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  Checkpoint checkpoint = writing.build(std::move(input), *now);
  if (auto valid = writing.validate(checkpoint); !valid) return std::unexpected(std::move(valid.error()));
  if (auto written = writing.write(paths, checkpoint); !written) return std::unexpected(std::move(written.error()));
  if (auto removed = remove_file_durably(older_ui_checkpoint_path(paths)); !removed) {
    return std::unexpected(std::move(removed.error()));
  }
  return checkpoint;
}

// Sets `last_opened_at` of the editor draft to the clock's reading (no such row is no error);
// a failing clock answers "invalid_system_clock" and changes nothing.
Result<void> touch_editor_draft(sqlite::Connection& connection, std::string_view draft_id);

// touch_editor_draft, then the draft as `load` reads it (its "editor_draft_not_found" included).
template <class Load>
auto touch_and_load_editor_draft(sqlite::Connection& connection, std::string_view draft_id, Load&& load)
    -> decltype(load(connection, draft_id)) {
  if (auto touched = touch_editor_draft(connection, draft_id); !touched) {
    return std::unexpected(std::move(touched.error()));
  }
  return load(connection, draft_id);
}

}  // namespace tamrel
