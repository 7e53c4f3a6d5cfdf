// The deck card list: one page of an active deck's notes for the deck's card browser, with an
// optional substring search over question and answer (LIKE with its wildcards escaped, so "50%"
// finds only a literal percent sign), three sorts (newest first, least or most recently
// practised, where practice on a copy merged into a card counts for that card) and offset
// paging with a total. The request is checked before any SQL runs, so a negative LIMIT or OFFSET
// is never bound. Reads only; `list_deck_card_summaries` takes the connection's wrapper itself
// and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "database/database.h"
#include "decks/deck_inputs.h"

namespace tamrel {

// One listed note (`NativeDeckCardSummary`).
struct DeckCardSummaryDto {
  std::string note_id;
  std::string primary_card_id;  // the smallest live forward card, else any forward card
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
  return json::record<R>("DeckCardSummaryDto", json::required("noteId", &R::note_id),
                         json::required("primaryCardId", &R::primary_card_id),
                         json::required("questionExcerpt", &R::question_excerpt),
                         json::required("answerExcerpt", &R::answer_excerpt),
                         json::required("generatedCardCount", &R::generated_card_count),
                         json::required("imageCount", &R::image_count), json::required("reversible", &R::reversible),
                         json::required("updatedAt", &R::updated_at));
}

// One page (`NativeDeckCardSummaryPage`). `totalCount` counts every matching live note, also
// those without a forward card that the page leaves out.
struct DeckCardSummaryPageDto {
  std::vector<DeckCardSummaryDto> cards;
  std::int64_t total_count = 0;
  std::int64_t offset = 0;
  bool has_more = false;
  friend bool operator==(const DeckCardSummaryPageDto&, const DeckCardSummaryPageDto&) = default;
};
constexpr auto describe_json(json::For<DeckCardSummaryPageDto>) {
  using R = DeckCardSummaryPageDto;
  return json::record<R>("DeckCardSummaryPageDto", json::required("cards", &R::cards),
                         json::required("totalCount", &R::total_count), json::required("offset", &R::offset),
                         json::required("hasMore", &R::has_more));
}

// The request checks in order: identifier, search length (500 scalar values as sent), sort, page.
Result<void> validate_deck_card_query(const DeckCardSummaryQuery& query);

// The search text trimmed and escaped for LIKE with '\' as escape character, wrapped in '%'.
std::string deck_card_like_pattern(std::string_view trimmed_query);

Result<DeckCardSummaryPageDto> list_deck_card_summaries(const database::Database& database,
                                                        const DeckCardSummaryQuery& query);

}  // namespace tamrel
