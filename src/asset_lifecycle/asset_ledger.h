// The asset ledger operations that release the images of an image draft: counting the saved
// content that uses an image, retiring the draft's unused images with their history event, and
// removing the released files once the caller's transaction has committed.
//
// Every relative path read from `assets` is checked as a managed relative path before it is
// joined to the data directory; a path that fails is logged ("managed_asset_path_refused") and
// none of its row's files is touched, so that a damaged or hostile row can never name a file
// outside the library. The database operations run on a connection the caller holds inside the database
// wrapper, inside the caller's transaction, and open none themselves. remove_asset_files runs
// after the caller has committed and released the connection lock. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "paths/app_paths.h"

namespace tamrel::asset_lifecycle {

// The tables whose rows make an image used by saved content, in counting order. The rows of
// `editor_draft_assets` do not count. A table that the library's schema does not hold yet
// counts no owner.
inline constexpr std::string_view kAssetOwnerTables[] = {
    "note_assets",     "card_template_assets", "question_attempt_assets", "speech_segments",
    "speech_voices",   "notebook_item_assets", "tutor_turn_attachments",
};

// The number of owner rows that name the image.
Result<std::int64_t> count_asset_references(sqlite::Connection& connection, std::string_view asset_id);

// The file of a managed relative path read from the ledger's `column` for the image, or none
// when the text is not a managed relative path (logged).
std::optional<std::filesystem::path> managed_asset_file(const AppPaths& paths, std::string_view asset_id,
                                                        std::string_view column, std::string_view relative_path);

// Walks the images of the image draft by `created_at`, then `id`. Each one that is not in `keep`
// and that no saved content uses becomes 'deleted' (`draft_id` NULL, `deleted_at` kept or `now`,
// `updated_at` = `now`, `lifecycle_reason` = `reason`, the staged path kept) with one history
// event "deleted" from its staged path; its staged file, and its active file when an entry
// exists there (a symbolic link is not followed), join the answer, unless the row holds a path
// that is not a managed relative path. The first failure stops the walk; the caller rolls back,
// and no file has been touched.
Result<std::vector<std::filesystem::path>> mark_asset_deleted(sqlite::Connection& connection, const AppPaths& paths,
                                                              std::string_view image_draft_id,
                                                              const std::set<std::string>& keep, std::int64_t now,
                                                              std::string_view reason);

// Removes each file, best effort: a file already gone is skipped silently; any other failure is
// logged as "asset_cleanup_failed" (target "app", "path=… error=…") and the walk goes on.
void remove_asset_files(const std::vector<std::filesystem::path>& files);

}  // namespace tamrel::asset_lifecycle
