#include "asset_lifecycle/asset_errors.h"

#include <fmt/core.h>

namespace tamrel::asset_errors {

CommandError asset_not_found() {
  return {"asset_not_found", "One of the images used by this content is no longer available."};
}

CommandError asset_missing(std::string_view asset_id) {
  return {"asset_missing", fmt::format("The image '{}' is missing from the local library.", asset_id)};
}

CommandError asset_draft_mismatch() {
  return {"asset_draft_mismatch", "A staged image belongs to another editor draft."};
}

CommandError asset_stage_without_path() { return {"asset_stage_missing", "A staged image has no managed path."}; }

CommandError asset_stage_file_missing() {
  return {"asset_stage_missing", "A staged image is no longer available. Add it again."};
}

CommandError asset_quarantined() {
  return {"asset_quarantined", "A referenced image was quarantined and must be restored before saving."};
}

}  // namespace tamrel::asset_errors
