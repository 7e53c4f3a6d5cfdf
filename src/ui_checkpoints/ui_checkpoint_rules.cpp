#include "ui_checkpoints/ui_checkpoint_rules.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "database/identifiers.h"
#include "ui_checkpoints/ui_checkpoint_errors.h"

namespace tamrel {

namespace {

constexpr std::array<std::string_view, 4> kWorkspaces = {"decks", "search", "transfer", "templates"};
constexpr std::array<std::string_view, 5> kLegacyWorkspaces = {"decks", "create", "search", "transfer", "templates"};
constexpr std::array<std::string_view, 4> kAnalyticsRanges = {"7d", "30d", "90d", "all"};
constexpr std::string_view kCreateWorkspace = "create";
constexpr std::string_view kDecksWorkspace = "decks";

template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& names, std::string_view value) {
  return std::ranges::find(names, value) != names.end();
}

Result<void> validate_optional_identifier(const std::optional<std::string>& identifier, std::string_view label) {
  if (!identifier) return {};
  return database::validate_identifier(*identifier, label);
}

Result<void> validate_practice_position(const std::string& session_id, std::int64_t position) {
  if (auto session = database::validate_identifier(session_id, "practice session"); !session) return session;
  if (position < 0 || position > kMaximumPracticePosition) {
    return std::unexpected(ui_checkpoint_error::invalid_practice_position());
  }
  return {};
}

Result<void> validate_identifier_list(const std::vector<std::string>& identifiers, std::string_view label) {
  if (identifiers.size() > kMaximumAnalyticsIdentifiers) {
    return std::unexpected(ui_checkpoint_error::too_many_identifiers());
  }
  for (const std::string& identifier : identifiers) {
    if (auto valid = database::validate_identifier(identifier, label); !valid) return valid;
  }
  return {};
}

}  // namespace

Result<void> validate_checkpoint_destination(CheckpointSection section, const std::optional<std::string>& workspace,
                                             const std::optional<std::string>& deck_id) {
  if (section != CheckpointSection::decks) {
    if (workspace || deck_id) return std::unexpected(ui_checkpoint_error::destination_not_flashcards());
    return {};
  }
  if (workspace && !is_one_of(kWorkspaces, *workspace)) {
    return std::unexpected(ui_checkpoint_error::invalid_workspace());
  }
  return validate_optional_identifier(deck_id, "deck");
}

Result<void> validate_ui_checkpoint_identifiers(const std::optional<AnalyticsCheckpoint>& analytics) {
  if (!analytics) return {};
  if (!is_one_of(kAnalyticsRanges, analytics->range)) {
    return std::unexpected(ui_checkpoint_error::invalid_analytics_range());
  }
  if (auto decks = validate_identifier_list(analytics->deck_ids, "analytics deck"); !decks) return decks;
  return validate_identifier_list(analytics->tag_ids, "analytics tag");
}

Result<void> validate_ui_checkpoint(const UiCheckpointDto& checkpoint) {
  if (checkpoint.schema_version != kUiCheckpointSchemaVersion) {
    return std::unexpected(ui_checkpoint_error::unsupported_format());
  }
  if (auto destination =
          validate_checkpoint_destination(checkpoint.section, checkpoint.flashcards_workspace, checkpoint.deck_id);
      !destination) {
    return destination;
  }
  if (auto draft = validate_optional_identifier(checkpoint.editor_draft_id, "editor draft"); !draft) return draft;
  if (const auto& practice = checkpoint.practice) {
    if (auto position = validate_practice_position(practice->session_id, practice->position); !position) {
      return position;
    }
    const CheckpointReturnTarget& target = practice->return_target;
    if (auto returning = validate_checkpoint_destination(target.section, target.flashcards_workspace, target.deck_id);
        !returning) {
      return returning;
    }
  }
  return validate_ui_checkpoint_identifiers(checkpoint.analytics);
}

Result<void> validate_legacy_ui_checkpoint(const LegacyUiCheckpoint& checkpoint) {
  if (checkpoint.schema_version != kLegacyUiCheckpointSchemaVersion) {
    return std::unexpected(ui_checkpoint_error::unsupported_format());
  }
  if (checkpoint.flashcards_workspace && !is_one_of(kLegacyWorkspaces, *checkpoint.flashcards_workspace)) {
    return std::unexpected(ui_checkpoint_error::invalid_workspace());
  }
  if (auto deck = validate_optional_identifier(checkpoint.deck_id, "deck"); !deck) return deck;
  if (auto draft = validate_optional_identifier(checkpoint.editor_draft_id, "editor draft"); !draft) return draft;
  if (const auto& practice = checkpoint.practice) {
    if (auto position = validate_practice_position(practice->session_id, practice->position); !position) {
      return position;
    }
  }
  return validate_ui_checkpoint_identifiers(checkpoint.analytics);
}

UiCheckpointDto convert_legacy_ui_checkpoint(const LegacyUiCheckpoint& legacy) {
  std::optional<std::string> workspace = legacy.flashcards_workspace;
  std::optional<std::string> deck_id = legacy.deck_id;
  std::optional<std::string> editor_draft_id = legacy.editor_draft_id;
  if (workspace == kCreateWorkspace) {
    workspace = std::string(kDecksWorkspace);
    deck_id.reset();
    editor_draft_id.reset();
  }

  UiCheckpointDto converted;
  converted.schema_version = kUiCheckpointSchemaVersion;
  converted.updated_at = legacy.updated_at;
  converted.analytics = legacy.analytics;
  converted.editor_draft_id = std::move(editor_draft_id);
  switch (legacy.section) {
    case LegacyCheckpointSection::decks:
      converted.section = CheckpointSection::decks;
      converted.flashcards_workspace = workspace.value_or(std::string(kDecksWorkspace));
      converted.deck_id = std::move(deck_id);
      break;
    case LegacyCheckpointSection::documents:
      converted.section = CheckpointSection::documents;
      break;
    case LegacyCheckpointSection::cards:
      converted.section = CheckpointSection::decks;
      converted.flashcards_workspace = "search";
      break;
    case LegacyCheckpointSection::templates:
      converted.section = CheckpointSection::decks;
      converted.flashcards_workspace = "templates";
      break;
    case LegacyCheckpointSection::practice:
      converted.section = CheckpointSection::decks;
      converted.flashcards_workspace = std::string(kDecksWorkspace);
      converted.editor_draft_id.reset();
      break;
    case LegacyCheckpointSection::analytics:
      converted.section = CheckpointSection::analytics;
      break;
    case LegacyCheckpointSection::settings:
      converted.section = CheckpointSection::settings;
      break;
  }
  if (legacy.practice) {
    converted.practice = PracticeCheckpoint{
        .session_id = legacy.practice->session_id,
        .position = legacy.practice->position,
        .revealed = legacy.practice->revealed,
        .return_target = {.section = CheckpointSection::decks,
                          .flashcards_workspace = std::string(kDecksWorkspace),
                          .deck_id = std::nullopt},
    };
  }
  return converted;
}

}  // namespace tamrel
