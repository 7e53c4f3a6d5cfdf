#include "decks/deck_card_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/decks/deck_library_fixture.h"

namespace tamrel {
namespace {

using testing::hex_id;

class DeckCardList : public testing::DeckLibraryTest {
 protected:
  const std::string deck_ = hex_id("d1");

  void SetUp() override { add_deck(deck_, "Cells"); }

  DeckCardSummaryPageDto page(DeckCardSummaryQuery query) {
    query.deck_id = deck_;
    auto listed = list_deck_card_summaries(library_, query);
    EXPECT_TRUE(listed.has_value()) << listed.error().message;
    return listed.value_or(DeckCardSummaryPageDto{});
  }

  std::vector<std::string> note_ids(const DeckCardSummaryQuery& query) {
    std::vector<std::string> ids;
    for (const DeckCardSummaryDto& card : page(query).cards) ids.push_back(card.note_id);
    return ids;
  }

  // A note with one forward card.
  void add_listed_note(const std::string& id, std::string_view front, std::int64_t created_at = 1) {
    add_note(id, deck_, front, "answer", created_at);
    add_card("c" + id.substr(1), id, deck_);
  }

  void review(const std::string& card_id, std::int64_t reviewed_at) {
    static int submission = 0;
    const std::string id = hex_id("e" + std::to_string(++submission));
    sql("INSERT INTO review_events (id, submission_id, card_id, reviewed_at, rating, answer_correct, confidence, "
        "response_time_ms, state_before, state_after, due_before, due_after, stability_before, stability_after, "
        "difficulty_before, difficulty_after, scheduled_days_before, scheduled_days_after, scheduler_name, "
        "scheduler_version, created_at) VALUES ('" + id + "', '" + id + "', '" + card_id + "', " +
        std::to_string(reviewed_at) + ", 3, 1, 'somewhat_confident', 1000, 2, 2, 0, 0, 1.0, 1.0, 1.0, 1.0, 1, 1, "
        "'fsrs', 'test', 1)");
  }
};

TEST_F(DeckCardList, RefusesBadRequestsBeforeAnySql) {
  const struct {
    DeckCardSummaryQuery query;
    const char* code;
  } cases[] = {
      {{"0123456789abcdef0123456789abcde", "", "created_desc", 50, 0}, "invalid_identifier"},
      {{"", std::string(400, ' ') + std::string(101, 'x'), "created_desc", 50, 0}, "deck_card_search_too_long"},
      {{"", "", "Created_desc", 50, 0}, "invalid_deck_card_sort"},
      {{"", "", "newest", 50, 0}, "invalid_deck_card_sort"},
      {{"", "", "created_desc", 0, 0}, "invalid_deck_card_page"},
      {{"", "", "created_desc", 101, 0}, "invalid_deck_card_page"},
      {{"", "", "created_desc", 50, -1}, "invalid_deck_card_page"},
  };
  for (auto c : cases) {
    if (c.query.deck_id.empty()) c.query.deck_id = deck_;
    auto refused = list_deck_card_summaries(library_, c.query);
    ASSERT_FALSE(refused.has_value()) << c.code;
    EXPECT_EQ(refused.error().code, c.code);
  }
  EXPECT_EQ(list_deck_card_summaries(library_, {deck_, std::string(500, 'x'), "created_desc", 100, 0})->total_count, 0);
}

TEST_F(DeckCardList, SearchMatchesTheTextLiterallyIgnoringAsciiCase) {
  add_listed_note(hex_id("a1"), "Cells hold 50% water", 1);
  add_listed_note(hex_id("a2"), "A wall of 500 layers", 2);
  add_listed_note(hex_id("a3"), "The axb organelle", 3);
  add_listed_note(hex_id("a4"), "Path c:\\cells", 4);
  const struct {
    const char* query;
    std::vector<std::string> found;
  } cases[] = {
      {"50%", {hex_id("a1")}},
      {"a_b", {}},
      {"AXB", {hex_id("a3")}},
      {"c:\\cells", {hex_id("a4")}},
      {"   ", {hex_id("a4"), hex_id("a3"), hex_id("a2"), hex_id("a1")}},
      {" wall of ", {hex_id("a2")}},
  };
  for (const auto& c : cases) EXPECT_EQ(note_ids({"", c.query}), c.found) << c.query;
}

TEST_F(DeckCardList, PracticeSortsCountReviewsOfCopiesMergedIntoTheCard) {
  add_listed_note(hex_id("a1"), "never practised", 1);
  add_listed_note(hex_id("a2"), "practised early", 2);
  add_listed_note(hex_id("a3"), "practised late through a merged copy", 3);
  add_listed_note(hex_id("a4"), "also never practised", 4);
  review(hex_id("c2"), 100);
  add_deck(hex_id("d9"), "Collection copy");
  add_note(hex_id("b9"), hex_id("d9"));
  add_card(hex_id("c9"), hex_id("b9"), hex_id("d9"));
  review(hex_id("c9"), 500);
  sql("INSERT INTO card_merges VALUES ('" + hex_id("c9") + "', '" + hex_id("c3") + "', 1)");
  EXPECT_EQ(note_ids({"", "", "practiced_asc"}), (std::vector<std::string>{hex_id("a4"), hex_id("a1"), hex_id("a2"),
                                                                          hex_id("a3")}));
  EXPECT_EQ(note_ids({"", "", "practiced_desc"}), (std::vector<std::string>{hex_id("a3"), hex_id("a2"), hex_id("a4"),
                                                                           hex_id("a1")}));
}

TEST_F(DeckCardList, PagesEndAndCountEveryMatchingNote) {
  for (int i = 1; i <= 3; ++i) add_listed_note(hex_id("a" + std::to_string(i)), "note", i);
  add_note(hex_id("a9"), deck_, "note without a forward card", "answer", 9);
  add_card(hex_id("c9"), hex_id("a9"), deck_, 0, "reverse");

  const DeckCardSummaryPageDto first = page({"", "", "created_desc", 2, 0});
  EXPECT_EQ(first.total_count, 4);
  EXPECT_EQ(first.cards.size(), 2u);
  EXPECT_TRUE(first.has_more);
  // The last page holds fewer rows than asked for: it ends the list although the total counts
  // the note that no page shows.
  const DeckCardSummaryPageDto last = page({"", "", "created_desc", 2, 2});
  EXPECT_EQ(std::tuple(last.cards.size(), last.total_count, last.has_more), std::tuple(1u, 4, false));
  const DeckCardSummaryPageDto beyond = page({"", "", "created_desc", 2, std::numeric_limits<std::int64_t>::max()});
  EXPECT_EQ(std::tuple(beyond.cards.size(), beyond.offset, beyond.has_more),
            std::tuple(0u, std::numeric_limits<std::int64_t>::max(), false));

  sql("UPDATE decks SET archived_at = 1");
  EXPECT_EQ(page({}), (DeckCardSummaryPageDto{{}, 0, 0, false}));
}

TEST_F(DeckCardList, ListedNoteShowsItsLiveCardsImagesAndAPrimaryCardThatExists) {
  add_note(hex_id("a1"), deck_, std::string(600, 'q'), "answer");
  sql("UPDATE notes SET reverse_enabled = 1");
  add_card(hex_id("c2"), hex_id("a1"), deck_, 0, "forward", ", template_ordinal, deleted_at", ", 1, 5");
  add_card(hex_id("c3"), hex_id("a1"), deck_, 0, "forward", ", template_ordinal", ", 2");
  add_card(hex_id("c4"), hex_id("a1"), deck_, 0, "reverse", ", deleted_at", ", 5");
  const DeckCardSummaryPageDto listed = page({});
  ASSERT_EQ(listed.cards.size(), 1u);
  const DeckCardSummaryDto& card = listed.cards[0];
  EXPECT_EQ(card.primary_card_id, hex_id("c3")) << "the smallest forward card is deleted";
  EXPECT_EQ(card.generated_card_count, 1);
  EXPECT_EQ(card.question_excerpt, std::string(500, 'q'));
  EXPECT_TRUE(card.reversible);
  EXPECT_EQ(card.image_count, 0);
}

}  // namespace
}  // namespace tamrel
