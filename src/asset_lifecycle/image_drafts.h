// Image drafts as the durable editor drafts use them: the persistent image draft that a card or
// template draft owns, the checks of the images an autosave names, the count of images still
// staged, and the commit and cancel updates that end an image draft.
//
// Everything runs on a connection the caller holds inside the database wrapper, inside the
// caller's transaction where it writes, and opens none itself. Any thread.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "paths/app_paths.h"

namespace tamrel::asset_lifecycle {

// The expiry of a persistent image draft: it never expires while its editor draft lives.
inline constexpr std::int64_t kImageDraftNeverExpires = std::numeric_limits<std::int64_t>::max();

// Inserts the image draft of an editor draft: `purpose` ("card" or "template"), the owner when
// known, created and updated `now`, never expiring, retention 'persistent_editor'.
Result<void> create_editor_image_draft(sqlite::Connection& connection, std::string_view image_draft_id,
                                       std::string_view purpose, const std::optional<std::string>& owner_id,
                                       std::string_view editor_draft_id, std::int64_t now);

// Reads only. For each image in order, the first failure answers: an unknown or retired image
// "asset_not_found"; a 'ready' image whose file is missing, or a 'missing' one, "asset_missing";
// a 'staged' image of another image draft "asset_draft_mismatch"; a 'staged' image without a
// staged path, or whose staged file is gone, "asset_stage_missing"; a 'quarantined' image
// "asset_quarantined". A path that is not a managed relative path counts as a missing file.
Result<void> check_draft_assets(sqlite::Connection& connection, const AppPaths& paths,
                                const std::set<std::string>& asset_ids, std::string_view image_draft_id);

// The image draft's images that are 'staged' and not deleted.
Result<std::int64_t> count_staged_draft_assets(sqlite::Connection& connection, std::string_view image_draft_id);

// `committed_at` = its value or `now`, `updated_at` = `now`, unless the image draft is canceled.
Result<void> commit_image_draft(sqlite::Connection& connection, std::string_view image_draft_id, std::int64_t now);

// `canceled_at` = `updated_at` = `now`, unless the image draft is committed or canceled already.
Result<void> cancel_image_draft(sqlite::Connection& connection, std::string_view image_draft_id, std::int64_t now);

// Whether a row of that identifier exists that is not canceled (a committed one counts).
Result<bool> image_draft_is_present(sqlite::Connection& connection, std::string_view image_draft_id);

}  // namespace tamrel::asset_lifecycle
