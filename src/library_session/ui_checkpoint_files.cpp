#include "library_session/ui_checkpoint_files.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/durable_file.h"
#include "database/sqlite_error_mapping.h"
#include "logging/error_mapping.h"

namespace tamrel {

std::filesystem::path current_ui_checkpoint_path(const AppPaths& paths) {
  return paths.app_data_dir / kDeviceStateDirectoryName / kCurrentUiCheckpointFileName;
}

std::filesystem::path older_ui_checkpoint_path(const AppPaths& paths) {
  return paths.app_data_dir / kDeviceStateDirectoryName / kOlderUiCheckpointFileName;
}

Result<void> remove_file_durably(const std::filesystem::path& path) {
  if (std::remove(path.c_str()) != 0) {
    const int error = errno;
    if (error == ENOENT) return {};
    return std::unexpected(map_file_error(std::error_code(error, std::system_category())));
  }
  if (!path.has_parent_path()) return {};
  if (auto synced = sync_directory(path.parent_path()); !synced) {
    return std::unexpected(map_file_error(synced.error()));
  }
  return {};
}

Result<void> clear_ui_checkpoint_files(const AppPaths& paths) {
  if (auto removed = remove_file_durably(current_ui_checkpoint_path(paths)); !removed) return removed;
  return remove_file_durably(older_ui_checkpoint_path(paths));
}

Result<void> touch_editor_draft(sqlite::Connection& connection, std::string_view draft_id) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  const auto failed = [](const sqlite::SqliteError& error) {
    return std::unexpected(database::map_sqlite_error("database_operation_failed", "table=editor_drafts", error));
  };
  auto statement = connection.prepare("UPDATE editor_drafts SET last_opened_at = ?1 WHERE id = ?2");
  if (!statement) return failed(statement.error());
  if (auto bound = statement->bind_all(*now, draft_id); !bound) return failed(bound.error());
  if (auto changed = statement->execute(); !changed) return failed(changed.error());
  return {};
}

}  // namespace tamrel
