// DeckSummaryDto: the summary of one live deck that the deck commands answer (`NativeDeckSummary`
// on the wire), and that deck imports and saved selections carry under `deck`.
//
// JSON: the ten members below in this order, always written (`archivedAt` as null for an active
// deck). Reading accepts the members in any order, skips unknown keys, refuses a repeated key and
// requires every member except `archivedAt`; the array form takes exactly the ten values.
// Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct DeckSummaryDto {
  std::string id;
  std::string name;
  std::string description;  // empty when the deck has none
  std::int64_t source_note_count = 0;
  std::int64_t generated_card_count = 0;
  std::int64_t studyable_due_count = 0;
  std::optional<std::int64_t> archived_at;  // Unix ms; none for an active deck
  std::int64_t created_at = 0;              // Unix ms
  std::int64_t updated_at = 0;              // Unix ms
  std::int64_t revision = 0;

  friend bool operator==(const DeckSummaryDto&, const DeckSummaryDto&) = default;
};

constexpr auto describe_json(json::For<DeckSummaryDto>) {
  using D = DeckSummaryDto;
  return json::record<D>("DeckSummaryDto", json::required("id", &D::id), json::required("name", &D::name),
                         json::required("description", &D::description),
                         json::required("sourceNoteCount", &D::source_note_count),
                         json::required("generatedCardCount", &D::generated_card_count),
                         json::required("studyableDueCount", &D::studyable_due_count),
                         json::optional("archivedAt", &D::archived_at),
                         json::required("createdAt", &D::created_at),
                         json::required("updatedAt", &D::updated_at), json::required("revision", &D::revision))
      .ignoring_unknown_keys();
}


}  // namespace tamrel
