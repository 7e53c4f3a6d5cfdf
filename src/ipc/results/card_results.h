// Result records of the card browser, the tag list, duplicate checks, deck imports and the
// further flashcard generation, and the summary a prepared deck export keeps. Written by the
// result rules: every key in declared order, absent values as null, non-finite floats as null.
// `ImportReport` (with its issues) and `DeckExportSummary` are also read back with the same
// keys: the deck import reads a report, and a prepared export's `summary_json` is read again
// when the export is released. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// One card of a deck's card list (`cards` of `list_deck_card_summaries`).
struct DeckCardSummaryDto {
  std::string note_id;
  std::string primary_card_id;
  std::string question_excerpt;
  std::string answer_excerpt;
  std::int64_t generated_card_count = 0;
  std::int64_t image_count = 0;
  bool reversible = false;
  std::int64_t updated_at = 0;
  friend bool operator==(const DeckCardSummaryDto&, const DeckCardSummaryDto&) = default;
};
constexpr auto describe_json(json::For<DeckCardSummaryDto>) {
  using R = DeckCardSummaryDto;
  return json::record<R>(
      "DeckCardSummaryDto", json::required("noteId", &R::note_id), json::required("primaryCardId", &R::primary_card_id),
      json::required("questionExcerpt", &R::question_excerpt), json::required("answerExcerpt", &R::answer_excerpt),
      json::required("generatedCardCount", &R::generated_card_count), json::required("imageCount", &R::image_count),
      json::required("reversible", &R::reversible), json::required("updatedAt", &R::updated_at));
}

// One tag with its counts (`list_tags` answers a list of them).
struct TagSummaryDto {
  std::string id;
  std::string name;
  std::int64_t source_note_count = 0;
  std::int64_t generated_card_count = 0;
  std::int64_t studyable_due_count = 0;
  friend bool operator==(const TagSummaryDto&, const TagSummaryDto&) = default;
};
constexpr auto describe_json(json::For<TagSummaryDto>) {
  using R = TagSummaryDto;
  return json::record<R>("TagSummaryDto", json::required("id", &R::id), json::required("name", &R::name),
                         json::required("sourceNoteCount", &R::source_note_count),
                         json::required("generatedCardCount", &R::generated_card_count),
                         json::required("studyableDueCount", &R::studyable_due_count));
}

// One card matching a search (`list_matching_cards` answers a list of them).
struct MatchingCardDto {
  std::string card_id;
  std::string note_id;
  std::string deck_id;
  friend bool operator==(const MatchingCardDto&, const MatchingCardDto&) = default;
};
constexpr auto describe_json(json::For<MatchingCardDto>) {
  using R = MatchingCardDto;
  return json::record<R>("MatchingCardDto", json::required("cardId", &R::card_id),
                         json::required("noteId", &R::note_id), json::required("deckId", &R::deck_id));
}

// One note that duplicates the checked text (`find_duplicate_cards` answers a list of them).
struct DuplicateCardDto {
  std::string note_id;
  std::string deck_id;
  std::string front_text;
  std::string back_text;
  friend bool operator==(const DuplicateCardDto&, const DuplicateCardDto&) = default;
};
constexpr auto describe_json(json::For<DuplicateCardDto>) {
  using R = DuplicateCardDto;
  return json::record<R>("DuplicateCardDto", json::required("noteId", &R::note_id),
                         json::required("deckId", &R::deck_id), json::required("frontText", &R::front_text),
                         json::required("backText", &R::back_text));
}

// One row of the card search (`cards` of `search_cards`). The five optional members are null for
// a card never reviewed, not suspended, not buried, or without a source location.
struct CardSearchRowDto {
  std::string card_id;
  std::string note_id;
  std::string deck_id;
  std::string deck_name;
  std::string card_type;
  std::string card_label;
  std::string front_text;
  std::string back_text;
  std::vector<std::string> tags;
  std::int64_t due_at = 0;
  std::optional<std::int64_t> last_reviewed_at;
  std::int64_t review_count = 0;
  std::optional<std::int64_t> suspended_at;
  std::optional<std::int64_t> buried_until;
  bool needs_more_practice = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t interval_days = 0;
  std::int64_t lapses = 0;
  double stability = 0;
  double difficulty = 0;
  std::optional<std::string> source_unit_kind;
  std::optional<std::int64_t> source_unit;
  friend bool operator==(const CardSearchRowDto&, const CardSearchRowDto&) = default;
};
constexpr auto describe_json(json::For<CardSearchRowDto>) {
  using R = CardSearchRowDto;
  return json::record<R>(
      "CardSearchRowDto", json::required("cardId", &R::card_id), json::required("noteId", &R::note_id),
      json::required("deckId", &R::deck_id), json::required("deckName", &R::deck_name),
      json::required("cardType", &R::card_type), json::required("cardLabel", &R::card_label),
      json::required("frontText", &R::front_text), json::required("backText", &R::back_text),
      json::required("tags", &R::tags), json::required("dueAt", &R::due_at),
      json::optional("lastReviewedAt", &R::last_reviewed_at), json::required("reviewCount", &R::review_count),
      json::optional("suspendedAt", &R::suspended_at), json::optional("buriedUntil", &R::buried_until),
      json::required("needsMorePractice", &R::needs_more_practice), json::required("createdAt", &R::created_at),
      json::required("updatedAt", &R::updated_at), json::required("intervalDays", &R::interval_days),
      json::required("lapses", &R::lapses), json::required("stability", &R::stability),
      json::required("difficulty", &R::difficulty), json::optional("sourceUnitKind", &R::source_unit_kind),
      json::optional("sourceUnit", &R::source_unit));
}

// The whole answer of `generate_more_pdf_flashcards`.
struct MorePdfFlashcardsResultDto {
  std::string document_id;
  std::string deck_id;
  std::int64_t created_note_count = 0;
  std::int64_t created_card_count = 0;
  std::int64_t skipped_duplicate_count = 0;
  friend bool operator==(const MorePdfFlashcardsResultDto&, const MorePdfFlashcardsResultDto&) = default;
};
constexpr auto describe_json(json::For<MorePdfFlashcardsResultDto>) {
  using R = MorePdfFlashcardsResultDto;
  return json::record<R>("MorePdfFlashcardsResultDto", json::required("documentId", &R::document_id),
                         json::required("deckId", &R::deck_id),
                         json::required("createdNoteCount", &R::created_note_count),
                         json::required("createdCardCount", &R::created_card_count),
                         json::required("skippedDuplicateCount", &R::skipped_duplicate_count));
}

// One line of an Anki package import report: the source card and what happened to it.
struct ImportIssue {
  std::string source_card_id;
  std::string message;
  friend bool operator==(const ImportIssue&, const ImportIssue&) = default;
};
constexpr auto describe_json(json::For<ImportIssue>) {
  return json::record<ImportIssue>("ImportIssue", json::required("sourceCardId", &ImportIssue::source_card_id),
                                   json::required("message", &ImportIssue::message));
}

// What an Anki package import did (`ankiReport` of `import_deck`); all counts unsigned.
struct ImportReport {
  std::uint64_t source_card_count = 0;
  std::uint64_t imported_card_count = 0;
  std::uint64_t skipped_card_count = 0;
  std::uint64_t simplified_card_count = 0;
  std::uint64_t native_style_card_count = 0;
  std::uint64_t typed_answer_card_count = 0;
  std::uint64_t native_cloze_card_count = 0;
  std::uint64_t cloze_fallback_card_count = 0;
  std::uint64_t javascript_salvaged_card_count = 0;
  std::vector<ImportIssue> issues;
  std::uint64_t omitted_issue_count = 0;
  friend bool operator==(const ImportReport&, const ImportReport&) = default;
};
constexpr auto describe_json(json::For<ImportReport>) {
  using R = ImportReport;
  return json::record<R>("ImportReport", json::required("sourceCardCount", &R::source_card_count),
                         json::required("importedCardCount", &R::imported_card_count),
                         json::required("skippedCardCount", &R::skipped_card_count),
                         json::required("simplifiedCardCount", &R::simplified_card_count),
                         json::required("nativeStyleCardCount", &R::native_style_card_count),
                         json::required("typedAnswerCardCount", &R::typed_answer_card_count),
                         json::required("nativeClozeCardCount", &R::native_cloze_card_count),
                         json::required("clozeFallbackCardCount", &R::cloze_fallback_card_count),
                         json::required("javascriptSalvagedCardCount", &R::javascript_salvaged_card_count),
                         json::required("issues", &R::issues),
                         json::required("omittedIssueCount", &R::omitted_issue_count));
}

// The summary a prepared deck export keeps in `prepared_exports.summary_json`.
struct DeckExportSummary {
  std::int64_t card_count = 0;
  std::int64_t asset_count = 0;
  friend bool operator==(const DeckExportSummary&, const DeckExportSummary&) = default;
};
constexpr auto describe_json(json::For<DeckExportSummary>) {
  return json::record<DeckExportSummary>("DeckExportSummary",
                                         json::required("cardCount", &DeckExportSummary::card_count),
                                         json::required("assetCount", &DeckExportSummary::asset_count));
}

}  // namespace tamrel
