// The connection-lock operations of `create_note_folder` and `rename_note_folder`: each runs one
// note-folder closure on the library connection inside database::with_connection (lock held for
// the closure, "database_operation_completed" logged after the release, "database_lock_poisoned"
// without running anything when the lock is poisoned) and answers its result unchanged.
//
// The closures are the notebooks' `insert_note_folder(connection, name, parent_id, now)` and
// `rename_note_folder_row(connection, folder_id, name, now)`; the caller passes them. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "database/database.h"

namespace tamrel {

template <class InsertNoteFolder>
auto locked_insert_note_folder(const database::Database& database, std::string_view name,
                               std::optional<std::string_view> parent_id, std::int64_t now_unix_ms,
                               InsertNoteFolder&& insert_note_folder) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return insert_note_folder(connection, name, parent_id, now_unix_ms);
  });
}

template <class RenameNoteFolderRow>
auto locked_rename_note_folder(const database::Database& database, std::string_view folder_id, std::string_view name,
                               std::int64_t now_unix_ms, RenameNoteFolderRow&& rename_note_folder_row) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return rename_note_folder_row(connection, folder_id, name, now_unix_ms);
  });
}

}  // namespace tamrel
