#include "editor_drafts/editor_draft_errors.h"

namespace tamrel::editor_draft_errors {
namespace {

constexpr const char* kTooLarge = "editor_draft_too_large";
constexpr const char* kChanged = "editor_draft_changed";
constexpr const char* kInvalidRevision = "invalid_revision";

}  // namespace

CommandError unsupported_version() {
  return {"unsupported_editor_draft_version", "This editor draft uses an unsupported payload version."};
}
CommandError payload_not_object() { return {"invalid_editor_draft", "Editor draft payloads must be JSON objects."}; }
CommandError too_many_rows() { return {kTooLarge, "A bulk-card draft cannot contain more than 500 rows."}; }
CommandError too_deep() { return {"editor_draft_too_deep", "The editor draft contains excessively nested data."}; }
CommandError field_too_large() { return {kTooLarge, "One editor-draft field exceeds the recovery size limit."}; }
CommandError too_many_items() { return {kTooLarge, "The editor draft contains too many list items."}; }
CommandError too_many_properties() { return {kTooLarge, "The editor draft contains too many properties."}; }
CommandError contains_secret() {
  return {"editor_draft_contains_secret", "Credentials and secret tokens cannot be stored in an editor draft."};
}
CommandError exceeds_recovery_limit() { return {kTooLarge, "The editor draft exceeds the 4 MB recovery limit."}; }

CommandError invalid_base_revision() { return {kInvalidRevision, "The editor draft base revision is invalid."}; }
CommandError invalid_revision() { return {kInvalidRevision, "The editor draft revision is invalid."}; }

CommandError not_found() { return {"editor_draft_not_found", "This recovered editor draft no longer exists."}; }
CommandError invalid_kind() { return {"invalid_editor_draft_kind", "The saved editor draft kind is invalid."}; }

CommandError open_retry_reused() {
  return {"idempotency_conflict", "That draft-open retry identifier was already used for another editor."};
}

CommandError inactive(std::string_view state) {
  const char* message = "This editor draft is no longer active.";
  if (state == "conflicted") {
    message = "This editor draft conflicts with newer saved data.";
  } else if (state == "committed") {
    message = "This editor draft was already saved.";
  } else if (state == "discarded") {
    message = "This editor draft was already discarded.";
  }
  return {"editor_draft_inactive", message};
}

CommandError changed_before_autosave() {
  return {kChanged, "This recovered draft changed before autosave completed. Reload it and try again."};
}
CommandError changed_before_final_save() {
  return {kChanged, "This recovered draft changed before its final save completed."};
}
CommandError changed_before_discard() { return {kChanged, "This recovered draft changed before it could be discarded."}; }
CommandError assets_not_supported() {
  return {"editor_draft_assets_not_supported", "This draft type cannot contain managed images."};
}

CommandError kind_mismatch() {
  return {"editor_draft_kind_mismatch", "The recovered draft belongs to a different authoring workflow."};
}
CommandError target_mismatch() {
  return {"editor_draft_target_mismatch", "The recovered draft belongs to a different saved item."};
}
CommandError base_changed() {
  return {"editor_draft_base_changed", "The saved item changed after this recoverable draft was opened."};
}
CommandError asset_mismatch() {
  return {"editor_draft_asset_mismatch", "The recovered draft does not own the images supplied to this save."};
}
CommandError already_committed() {
  return {"editor_draft_already_committed",
          "This authoring draft was already committed. Reload the saved content instead of creating it again."};
}
CommandError assets_not_committed() {
  return {"editor_draft_assets_not_committed", "The final authoring transaction did not promote every draft image."};
}

}  // namespace tamrel::editor_draft_errors
