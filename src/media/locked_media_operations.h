// The connection-lock operations of the media commands: each takes the library connection's
// lock through database::with_connection, runs one closure of the managed-asset store on the
// connection, releases the lock and logs "database_operation_completed" with the timings, and
// answers the closure's result unchanged. No transaction of their own; the lock keeps every other
// user of the connection out meanwhile. A poisoned lock answers "database_lock_poisoned" and runs
// nothing.
//
// The closures are the asset store's (find_media_import_asset, check_asset_draft_state,
// select_media_asset_file); the caller passes the one it has, so these entry points stand before
// the closures do. Any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "database/database.h"

namespace tamrel {

// For `import_media`: the asset already created for this import (asset identifier, draft
// identifier), or none. `find_media_import_asset(connection, asset_id, draft_id)`.
template <class FindMediaImportAsset>
auto locked_find_media_import_asset(const database::Database& database, std::string_view asset_id,
                                    std::string_view draft_id, FindMediaImportAsset&& find_media_import_asset) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return find_media_import_asset(connection, asset_id, draft_id);
  });
}

// For `import_media`: success once the asset draft is usable.
// `check_asset_draft_state(connection, asset_draft_id)`.
template <class CheckAssetDraftState>
auto locked_check_asset_draft_state(const database::Database& database, std::string_view asset_draft_id,
                                    CheckAssetDraftState&& check_asset_draft_state) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return check_asset_draft_state(connection, asset_draft_id);
  });
}

// For `read_media_asset`: the asset's media type, size and stored relative path at `now_unix_ms`,
// or none. `select_media_asset_file(connection, asset_id, now_unix_ms)`.
template <class SelectMediaAssetFile>
auto locked_read_media_asset_row(const database::Database& database, std::string_view asset_id,
                                 std::int64_t now_unix_ms, SelectMediaAssetFile&& select_media_asset_file) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return select_media_asset_file(connection, asset_id, now_unix_ms);
  });
}

}  // namespace tamrel
