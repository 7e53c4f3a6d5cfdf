// The device restoration checkpoint: where the learner was in the interface (destination,
// Flashcards workspace and deck, open editor draft, practice position, analytics view), kept in
// "device-state" beside the library rather than in it. UiCheckpointDto is the current record
// (format version 2, file "ui-checkpoint-v2.json"); LegacyUiCheckpoint is the earlier one
// (version 1, "ui-checkpoint-v1.json"), still read and converted. SaveUiCheckpointInput is what
// the front end sends to `save_ui_checkpoint`: the six destination members only, so an input
// carrying `schemaVersion` or `updatedAt` is refused as an unknown key.
//
// JSON: members in the order declared below, every one written (an absent value as null).
// Reading matches keys exactly; an unknown key, a repeated key, a missing required key, a value
// of the wrong type or an unknown section name fails the whole record. Workspace names and
// identifiers are free text to the decoder; their rules are the validators'
// (ui_checkpoint_rules.h). Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// The twelve destinations of the interface; `decks` is the Flashcards destination, the only
// one that may carry a workspace or a deck. A reader also takes the one-key object form
// {"decks":null}; the writer always writes the string.
enum class CheckpointSection : std::uint8_t {
  home,
  overview,
  lessons,
  podcasts,
  decks,
  study_guides,
  documents,
  notes,
  review,
  tutor,
  analytics,
  settings,
};

constexpr auto describe_json(json::For<CheckpointSection>) {
  using S = CheckpointSection;
  return json::enumeration<S>("CheckpointSection",
                              {std::pair{S::home, "home"}, {S::overview, "overview"}, {S::lessons, "lessons"},
                               {S::podcasts, "podcasts"}, {S::decks, "decks"}, {S::study_guides, "study-guides"},
                               {S::documents, "documents"}, {S::notes, "notes"}, {S::review, "review"},
                               {S::tutor, "tutor"}, {S::analytics, "analytics"}, {S::settings, "settings"}});
}

// The seven sections of a version-1 checkpoint.
enum class LegacyCheckpointSection : std::uint8_t { decks, documents, cards, templates, practice, analytics, settings };

constexpr auto describe_json(json::For<LegacyCheckpointSection>) {
  using S = LegacyCheckpointSection;
  return json::enumeration<S>("LegacyCheckpointSection",
                              {std::pair{S::decks, "decks"}, {S::documents, "documents"}, {S::cards, "cards"},
                               {S::templates, "templates"}, {S::practice, "practice"},
                               {S::analytics, "analytics"}, {S::settings, "settings"}});
}

// Where a practice session returns to; the same destination rule as the checkpoint's own.
struct CheckpointReturnTarget {
  CheckpointSection section = CheckpointSection::home;
  std::optional<std::string> flashcards_workspace;
  std::optional<std::string> deck_id;
  friend bool operator==(const CheckpointReturnTarget&, const CheckpointReturnTarget&) = default;
};

constexpr auto describe_json(json::For<CheckpointReturnTarget>) {
  using R = CheckpointReturnTarget;
  return json::record<R>("CheckpointReturnTarget", json::required("section", &R::section),
                         json::optional("flashcardsWorkspace", &R::flashcards_workspace),
                         json::optional("deckId", &R::deck_id));
}

struct PracticeCheckpoint {
  std::string session_id;
  std::int64_t position = 0;  // valid from 0 to 1,000,000
  bool revealed = false;
  CheckpointReturnTarget return_target;
  friend bool operator==(const PracticeCheckpoint&, const PracticeCheckpoint&) = default;
};

constexpr auto describe_json(json::For<PracticeCheckpoint>) {
  using P = PracticeCheckpoint;
  return json::record<P>("PracticeCheckpoint", json::required("sessionId", &P::session_id),
                         json::required("position", &P::position), json::required("revealed", &P::revealed),
                         json::required("returnTarget", &P::return_target));
}

struct AnalyticsCheckpoint {
  std::string range;  // "7d", "30d", "90d" or "all"
  std::vector<std::string> deck_ids;
  std::vector<std::string> tag_ids;
  friend bool operator==(const AnalyticsCheckpoint&, const AnalyticsCheckpoint&) = default;
};

constexpr auto describe_json(json::For<AnalyticsCheckpoint>) {
  using A = AnalyticsCheckpoint;
  return json::record<A>("AnalyticsCheckpoint", json::required("range", &A::range),
                         json::required("deckIds", &A::deck_ids), json::required("tagIds", &A::tag_ids));
}

inline constexpr std::int64_t kUiCheckpointSchemaVersion = 2;
inline constexpr std::int64_t kLegacyUiCheckpointSchemaVersion = 1;

struct UiCheckpointDto {
  std::int64_t schema_version = kUiCheckpointSchemaVersion;
  std::int64_t updated_at = 0;  // Unix milliseconds of the save
  CheckpointSection section = CheckpointSection::home;
  std::optional<std::string> flashcards_workspace;
  std::optional<std::string> deck_id;
  std::optional<std::string> editor_draft_id;
  std::optional<PracticeCheckpoint> practice;
  std::optional<AnalyticsCheckpoint> analytics;
  friend bool operator==(const UiCheckpointDto&, const UiCheckpointDto&) = default;
};

constexpr auto describe_json(json::For<UiCheckpointDto>) {
  using U = UiCheckpointDto;
  return json::record<U>("UiCheckpointDto", json::required("schemaVersion", &U::schema_version),
                         json::required("updatedAt", &U::updated_at), json::required("section", &U::section),
                         json::optional("flashcardsWorkspace", &U::flashcards_workspace),
                         json::optional("deckId", &U::deck_id),
                         json::optional("editorDraftId", &U::editor_draft_id),
                         json::optional("practice", &U::practice), json::optional("analytics", &U::analytics));
}

struct LegacyPracticeCheckpoint {
  std::string session_id;
  std::int64_t position = 0;
  bool revealed = false;
  friend bool operator==(const LegacyPracticeCheckpoint&, const LegacyPracticeCheckpoint&) = default;
};

constexpr auto describe_json(json::For<LegacyPracticeCheckpoint>) {
  using P = LegacyPracticeCheckpoint;
  return json::record<P>("LegacyPracticeCheckpoint", json::required("sessionId", &P::session_id),
                         json::required("position", &P::position), json::required("revealed", &P::revealed));
}

// Version 1: any section may carry a workspace (five names, "create" among them) and a deck.
struct LegacyUiCheckpoint {
  std::int64_t schema_version = kLegacyUiCheckpointSchemaVersion;
  std::int64_t updated_at = 0;
  LegacyCheckpointSection section = LegacyCheckpointSection::decks;
  std::optional<std::string> flashcards_workspace;
  std::optional<std::string> deck_id;
  std::optional<std::string> editor_draft_id;
  std::optional<LegacyPracticeCheckpoint> practice;
  std::optional<AnalyticsCheckpoint> analytics;
  friend bool operator==(const LegacyUiCheckpoint&, const LegacyUiCheckpoint&) = default;
};

constexpr auto describe_json(json::For<LegacyUiCheckpoint>) {
  using U = LegacyUiCheckpoint;
  return json::record<U>("LegacyUiCheckpoint", json::required("schemaVersion", &U::schema_version),
                         json::required("updatedAt", &U::updated_at), json::required("section", &U::section),
                         json::optional("flashcardsWorkspace", &U::flashcards_workspace),
                         json::optional("deckId", &U::deck_id),
                         json::optional("editorDraftId", &U::editor_draft_id),
                         json::optional("practice", &U::practice), json::optional("analytics", &U::analytics));
}

// The `input` of `save_ui_checkpoint`.
struct SaveUiCheckpointInput {
  CheckpointSection section = CheckpointSection::home;
  std::optional<std::string> flashcards_workspace;
  std::optional<std::string> deck_id;
  std::optional<std::string> editor_draft_id;
  std::optional<PracticeCheckpoint> practice;
  std::optional<AnalyticsCheckpoint> analytics;
  friend bool operator==(const SaveUiCheckpointInput&, const SaveUiCheckpointInput&) = default;
};

constexpr auto describe_json(json::For<SaveUiCheckpointInput>) {
  using I = SaveUiCheckpointInput;
  return json::record<I>("SaveUiCheckpointInput", json::required("section", &I::section),
                         json::optional("flashcardsWorkspace", &I::flashcards_workspace),
                         json::optional("deckId", &I::deck_id),
                         json::optional("editorDraftId", &I::editor_draft_id),
                         json::optional("practice", &I::practice), json::optional("analytics", &I::analytics));
}

}  // namespace tamrel
