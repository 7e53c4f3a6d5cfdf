// Input records of the card commands that work on many cards at once or guard against
// duplicates: the duplicate check of one question and answer, analysing and creating cards from
// pasted rows, moving or copying cards to another deck, and tagging them in bulk. Every record
// refuses unknown keys; lists may be empty and are not bounded here, and the `mode` texts are
// judged by the operations. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "editor_drafts/editor_draft_inputs.h"

namespace tamrel {

// One pasted row: its question, its answer and, optionally, its tags (2 or 3 elements).
struct BulkCardRowInput {
  std::string question;
  std::string answer;
  std::vector<std::string> tags;
  friend bool operator==(const BulkCardRowInput&, const BulkCardRowInput&) = default;
};
constexpr auto describe_json(json::For<BulkCardRowInput>) {
  using R = BulkCardRowInput;
  return json::record<R>("BulkCardRowInput", json::required("question", &R::question),
                         json::required("answer", &R::answer), json::defaulted("tags", &R::tags));
}

// `find_duplicate_cards`; its array form gives `excludeNoteId` too (null for none).
struct DuplicateCheckInput {
  std::string deck_id;
  std::string front_text;
  std::string back_text;
  std::optional<std::string> exclude_note_id;
  friend bool operator==(const DuplicateCheckInput&, const DuplicateCheckInput&) = default;
};
constexpr auto describe_json(json::For<DuplicateCheckInput>) {
  using R = DuplicateCheckInput;
  return json::record<R>("DuplicateCheckInput", json::required("deckId", &R::deck_id),
                         json::required("frontText", &R::front_text), json::required("backText", &R::back_text),
                         json::optional("excludeNoteId", &R::exclude_note_id));
}

// `analyze_bulk_cards`.
struct AnalyzeBulkCardsInput {
  std::string deck_id;
  std::vector<BulkCardRowInput> rows;
  friend bool operator==(const AnalyzeBulkCardsInput&, const AnalyzeBulkCardsInput&) = default;
};
constexpr auto describe_json(json::For<AnalyzeBulkCardsInput>) {
  using R = AnalyzeBulkCardsInput;
  return json::record<R>("AnalyzeBulkCardsInput", json::required("deckId", &R::deck_id),
                         json::required("rows", &R::rows));
}

// `bulk_create_cards`; `editorDraft` may be left off the end of the array form.
struct BulkCreateCardsInput {
  std::string deck_id;
  std::vector<BulkCardRowInput> rows;
  std::optional<EditorDraftCommitRef> editor_draft;
  friend bool operator==(const BulkCreateCardsInput&, const BulkCreateCardsInput&) = default;
};
constexpr auto describe_json(json::For<BulkCreateCardsInput>) {
  using R = BulkCreateCardsInput;
  return json::record<R>("BulkCreateCardsInput", json::required("deckId", &R::deck_id),
                         json::required("rows", &R::rows),
                         json::optional_with_default("editorDraft", &R::editor_draft));
}

// `transfer_cards`; duplicates are skipped unless the caller says otherwise.
struct TransferCardsInput {
  std::vector<std::string> note_ids;
  std::string target_deck_id;
  std::string mode;
  bool skip_duplicates = true;
  friend bool operator==(const TransferCardsInput&, const TransferCardsInput&) = default;
};
constexpr auto describe_json(json::For<TransferCardsInput>) {
  using R = TransferCardsInput;
  return json::record<R>("TransferCardsInput", json::required("noteIds", &R::note_ids),
                         json::required("targetDeckId", &R::target_deck_id), json::required("mode", &R::mode),
                         json::defaulted("skipDuplicates", &R::skip_duplicates));
}

// `bulk_tag_cards`.
struct BulkTagCardsInput {
  std::vector<std::string> note_ids;
  std::vector<std::string> tags;
  std::string mode;
  friend bool operator==(const BulkTagCardsInput&, const BulkTagCardsInput&) = default;
};
constexpr auto describe_json(json::For<BulkTagCardsInput>) {
  using R = BulkTagCardsInput;
  return json::record<R>("BulkTagCardsInput", json::required("noteIds", &R::note_ids), json::required("tags", &R::tags),
                         json::required("mode", &R::mode));
}

}  // namespace tamrel
