// MergeDecksInput: the input record of `merge_decks`, which merges one deck into another. The
// caller states both decks' revisions and the note and card counts it expects of the source
// deck; the merge checks them before it changes anything. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct MergeDecksInput {
  std::string operation_id;
  std::string source_deck_id;
  std::string destination_deck_id;
  std::int64_t source_revision = 0;
  std::int64_t destination_revision = 0;
  std::int64_t expected_source_note_count = 0;
  std::int64_t expected_source_card_count = 0;
  friend bool operator==(const MergeDecksInput&, const MergeDecksInput&) = default;
};
constexpr auto describe_json(json::For<MergeDecksInput>) {
  using R = MergeDecksInput;
  return json::record<R>("MergeDecksInput", json::required("operationId", &R::operation_id),
                         json::required("sourceDeckId", &R::source_deck_id),
                         json::required("destinationDeckId", &R::destination_deck_id),
                         json::required("sourceRevision", &R::source_revision),
                         json::required("destinationRevision", &R::destination_revision),
                         json::required("expectedSourceNoteCount", &R::expected_source_note_count),
                         json::required("expectedSourceCardCount", &R::expected_source_card_count));
}

}  // namespace tamrel
