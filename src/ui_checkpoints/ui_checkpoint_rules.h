// The rules that decide whether a checkpoint record may be used or saved, and the conversion of
// a version-1 record into version 2. Each validator stops at the first failing check and answers
// its refusal ("unsupported_ui_checkpoint", "invalid_ui_checkpoint" or "invalid_identifier" with
// the identifier's label). Pure functions; any thread.
#pragma once

#include <optional>
#include <string>

#include "base/command_error.h"
#include "ui_checkpoints/ui_checkpoint.h"

namespace tamrel {

inline constexpr std::int64_t kMaximumPracticePosition = 1'000'000;
inline constexpr std::size_t kMaximumAnalyticsIdentifiers = 2'000;

// Section "decks": a workspace must be "decks", "search", "transfer" or "templates", then a deck
// must be an identifier (label "deck"). Any other section may carry neither.
Result<void> validate_checkpoint_destination(CheckpointSection section, const std::optional<std::string>& workspace,
                                             const std::optional<std::string>& deck_id);

// Range "7d", "30d", "90d" or "all"; at most 2000 deck identifiers (label "analytics deck"), then
// at most 2000 tag identifiers (label "analytics tag"). No analytics state passes.
Result<void> validate_ui_checkpoint_identifiers(const std::optional<AnalyticsCheckpoint>& analytics);

// Version 2: schema version 2, the destination, the editor draft, the practice state (session,
// position 0 to 1,000,000, return target), then the analytics state.
Result<void> validate_ui_checkpoint(const UiCheckpointDto& checkpoint);

// Version 1: schema version 1, a workspace among the five legacy names whatever the section,
// deck, editor draft, practice session and position, then the analytics state.
Result<void> validate_legacy_ui_checkpoint(const LegacyUiCheckpoint& checkpoint);

// The version-2 record of a version-1 one: "create" becomes "decks" and drops the deck and the
// draft; the section decides the destination; a practice state returns to the Flashcards decks.
UiCheckpointDto convert_legacy_ui_checkpoint(const LegacyUiCheckpoint& legacy);

}  // namespace tamrel
