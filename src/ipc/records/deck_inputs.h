// The input records of saving a selection of notes as a new deck (`save_selection_as_deck`)
// and of preparing a deck's export (`prepare_deck_export`). Both are taken under `input` and
// refuse unknown keys. The note list keeps the order and the repetitions it was sent with:
// whether a name is acceptable, whether the notes exist and what a repeated note means belong
// to the operations. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// `save_selection_as_deck`: the array form holds four elements, the description null for none.
struct SaveSelectionAsDeckInput {
  std::string operation_id;
  std::string name;
  std::optional<std::string> description;
  std::vector<std::string> note_ids;
  friend bool operator==(const SaveSelectionAsDeckInput&, const SaveSelectionAsDeckInput&) = default;
};
constexpr auto describe_json(json::For<SaveSelectionAsDeckInput>) {
  using R = SaveSelectionAsDeckInput;
  return json::record<R>("SaveSelectionAsDeckInput", json::required("operationId", &R::operation_id),
                         json::required("name", &R::name), json::optional("description", &R::description),
                         json::required("noteIds", &R::note_ids));
}

// `prepare_deck_export`: the deck to export and the caller's identity for the export; the array
// form carries no keys, so two texts given in the other order decode with their roles swapped.
struct PrepareDeckExportInput {
  std::string deck_id;
  std::string operation_id;
  friend bool operator==(const PrepareDeckExportInput&, const PrepareDeckExportInput&) = default;
};
constexpr auto describe_json(json::For<PrepareDeckExportInput>) {
  using R = PrepareDeckExportInput;
  return json::record<R>("PrepareDeckExportInput", json::required("deckId", &R::deck_id),
                         json::required("operationId", &R::operation_id));
}

}  // namespace tamrel
