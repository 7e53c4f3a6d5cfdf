// The learner-facing refusals of the managed images that an editor draft names. Pure
// constructors; any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"

namespace tamrel::asset_errors {

// "asset_not_found": an unknown or retired image.
CommandError asset_not_found();
// "asset_missing": a referenced image whose file is gone; the message names the image.
CommandError asset_missing(std::string_view asset_id);
// "asset_draft_mismatch": a staged image of another image draft.
CommandError asset_draft_mismatch();
// "asset_stage_missing": a staged image without a staged path.
CommandError asset_stage_without_path();
// "asset_stage_missing": a staged image whose staged file is gone.
CommandError asset_stage_file_missing();
// "asset_quarantined": an image that start-up reconciliation moved aside.
CommandError asset_quarantined();

}  // namespace tamrel::asset_errors
