#include "subjects/podcast_summaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/decks/deck_library_fixture.h"

namespace tamrel {
namespace {

class PodcastSummaries : public testing::DeckLibraryTest {};

std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += i % 3 == 0 ? "w\n" : (i % 3 == 1 ? "w\xC2\xA0\xC2\xA0" : "w   ");
  return text;
}

PodcastChapter chapter(std::string title, std::string text) {
  return PodcastChapter{"l", 1, std::move(title), {{"A", std::move(text)}}};
}

TEST_F(PodcastSummaries, MinutesRoundUpAtOneHundredFiftyWordsAndNeverFallBelowOne) {
  const struct {
    int words;
    std::uint32_t minutes;
  } cases[] = {{0, 1}, {150, 1}, {151, 2}, {300, 2}, {301, 3}};
  for (const auto& c : cases) {
    const std::vector<PodcastChapter> chapters{chapter("One", words(c.words))};
    EXPECT_EQ(count_podcast_script_words(chapters), static_cast<std::uint64_t>(c.words));
    EXPECT_EQ(podcast_minutes(count_podcast_script_words(chapters)), c.minutes) << c.words;
  }
  EXPECT_EQ(count_podcast_script_words({chapter("a", "  two\twords  "), chapter("b", "")}), 2u);
  EXPECT_EQ(podcast_minutes(std::uint64_t{150} * 4294967296u), 4294967295u);
}

TEST_F(PodcastSummaries, DamagedScriptsAreLeftOutAndChapterTitlesKeepTheirOrder) {
  const std::vector<StoredPodcastRow> rows{{"p3", "s", 10, "m", "a", "b", "good", 30},
                                           {"p2", "s", 10, "m", "a", "b", "damaged", 20},
                                           {"p1", "s", 5, "m", "a", "b", "good", 10}};
  const KeptPodcastScriptReader reader = [](const StoredPodcastRow& row) -> Result<PodcastScript> {
    if (row.script_json != "good") {
      return fail("podcast_script_invalid", "The kept podcast is damaged. Make the podcast again.");
    }
    return PodcastScript{1, "Title " + row.id, {chapter("Cells", words(151)), chapter("Cells", ""), chapter("DNA", "")}};
  };
  const std::vector<PodcastSummary> summaries = summarize_stored_podcasts(rows, reader);
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0], (PodcastSummary{"p3", "s", "Title p3", 10, 2, {"Cells", "Cells", "DNA"}, 30}));
  EXPECT_EQ(summaries[1].id, "p1");
}

TEST_F(PodcastSummaries, ListingChecksTheSubjectFirst) {
  const KeptPodcastScriptReader reader = [](const StoredPodcastRow&) -> Result<PodcastScript> { return PodcastScript{}; };
  EXPECT_EQ(list_subject_podcasts(library_, "s", reader).error(),
            CommandError("invalid_identifier", "The subject identifier is invalid."));
  EXPECT_EQ(list_subject_podcasts(library_, testing::hex_id("9"), reader).error(),
            CommandError("subject_not_found", "That subject is no longer in the library."));
}

TEST_F(PodcastSummaries, NotebookMoveStampsTheTimeReadBeforeTheLockOrIsNotAttempted) {
  int moves = 0;
  auto locked_move = [&](sqlite::Connection&, const std::string& input, std::int64_t now) -> Result<std::string> {
    ++moves;
    return input + "@" + std::to_string(now);
  };
  EXPECT_EQ(run_notebook_move(library_, std::string("notebook"), locked_move), "notebook@" + std::to_string(kNow));
  clock_.fail_with("The system clock is before the Unix epoch: 5 ms.");
  EXPECT_EQ(run_notebook_move(library_, std::string("notebook"), locked_move).error(),
            CommandError("invalid_system_clock", "The system clock is before the Unix epoch: 5 ms."));
  EXPECT_EQ(moves, 1);
}

}  // namespace
}  // namespace tamrel
