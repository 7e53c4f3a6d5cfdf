// The learner-facing refusals of the durable editor drafts, and the labels that name each
// identifier in "The {label} identifier is invalid.". Pure constructors; any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"

namespace tamrel::editor_draft_errors {

namespace label {
inline constexpr std::string_view operation = "editor draft operation";
inline constexpr std::string_view target = "editor draft target";
inline constexpr std::string_view context = "editor draft context";
inline constexpr std::string_view draft = "editor draft";
inline constexpr std::string_view draft_asset = "draft asset";
inline constexpr std::string_view asset_draft = "asset draft";
}  // namespace label

// Payload rules, in the order they are checked.
CommandError unsupported_version();   // "unsupported_editor_draft_version"
CommandError payload_not_object();    // "invalid_editor_draft"
CommandError too_many_rows();         // "editor_draft_too_large": more than 500 bulk-card rows
CommandError too_deep();              // "editor_draft_too_deep"
CommandError field_too_large();       // "editor_draft_too_large": a string above 1,000,000 characters
CommandError too_many_items();        // "editor_draft_too_large": a list above 2000 items
CommandError too_many_properties();   // "editor_draft_too_large": an object above 2000 properties
CommandError contains_secret();       // "editor_draft_contains_secret"
CommandError exceeds_recovery_limit();  // "editor_draft_too_large": canonical bytes above 4 MiB

// "invalid_revision": a base revision, or a draft revision, below 1.
CommandError invalid_base_revision();
CommandError invalid_revision();

// Reading a stored draft.
CommandError not_found();     // "editor_draft_not_found"
CommandError invalid_kind();  // "invalid_editor_draft_kind"

// "idempotency_conflict": an open retry identifier reused for another editor.
CommandError open_retry_reused();
// "editor_draft_inactive", with the sentence of the stored state.
CommandError inactive(std::string_view state);
// "editor_draft_changed", one sentence per operation.
CommandError changed_before_autosave();
CommandError changed_before_final_save();
CommandError changed_before_discard();
// "editor_draft_assets_not_supported": images for a draft kind without an image draft.
CommandError assets_not_supported();

// The binding of a draft to the final save that commits it.
CommandError kind_mismatch();            // "editor_draft_kind_mismatch"
CommandError target_mismatch();          // "editor_draft_target_mismatch"
CommandError base_changed();             // "editor_draft_base_changed"
CommandError asset_mismatch();           // "editor_draft_asset_mismatch"
CommandError already_committed();        // "editor_draft_already_committed"
CommandError assets_not_committed();     // "editor_draft_assets_not_committed"

}  // namespace tamrel::editor_draft_errors
