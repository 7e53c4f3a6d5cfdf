#include "subjects/podcast_summaries.h"

#include <limits>

#include "base/utf8.h"
#include "database/identifiers.h"
#include "decks/row_reader.h"
#include "subjects/library_order.h"

namespace tamrel {
namespace {

constexpr std::uint64_t kWordsPerMinute = 150;

std::uint64_t count_words(std::string_view text) {
  std::uint64_t words = 0;
  bool inside_word = false;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t start = offset;
    (void)utf8::decode_next(text, offset);
    const bool space = utf8::is_white_space_only(text.substr(start, offset - start));
    if (!space && !inside_word) ++words;
    inside_word = !space;
  }
  return words;
}

}  // namespace

std::uint64_t count_podcast_script_words(const std::vector<PodcastChapter>& chapters) {
  std::uint64_t words = 0;
  for (const PodcastChapter& chapter : chapters) {
    for (const PodcastTurn& turn : chapter.turns) words += count_words(turn.text);
  }
  return words;
}

std::uint32_t podcast_minutes(std::uint64_t words) {
  const std::uint64_t minutes = words / kWordsPerMinute + (words % kWordsPerMinute != 0 ? 1 : 0);
  if (minutes == 0) return 1;
  if (minutes > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(minutes);
}

std::vector<std::string> list_podcast_chapter_titles(const std::vector<PodcastChapter>& chapters) {
  std::vector<std::string> titles;
  titles.reserve(chapters.size());
  for (const PodcastChapter& chapter : chapters) titles.push_back(chapter.title);
  return titles;
}

std::vector<PodcastSummary> summarize_stored_podcasts(const std::vector<StoredPodcastRow>& rows,
                                                      const KeptPodcastScriptReader& read_script) {
  std::vector<PodcastSummary> summaries;
  for (const StoredPodcastRow& row : rows) {
    auto script = read_script(row);
    if (!script) continue;  // a damaged script hides that podcast only
    summaries.push_back(PodcastSummary{row.id, row.subject_id, script->title, row.target_minutes,
                                       podcast_minutes(count_podcast_script_words(script->chapters)),
                                       list_podcast_chapter_titles(script->chapters), row.created_at});
  }
  return summaries;
}

Result<std::vector<PodcastSummary>> list_subject_podcasts(const database::Database& database,
                                                          std::string_view subject_id,
                                                          const KeptPodcastScriptReader& read_script) {
  if (auto valid = database::validate_identifier(subject_id, "subject"); !valid) return std::unexpected(valid.error());
  auto rows = database::with_connection(
      database, [&](sqlite::Connection& connection) -> Result<std::vector<StoredPodcastRow>> {
        if (auto exists = ensure_subject_exists(connection, subject_id); !exists) {
          return std::unexpected(std::move(exists.error()));
        }
        std::vector<StoredPodcastRow> stored;
        auto read = for_each_row(
            connection,
            "SELECT id, subject_id, target_minutes, model_id, first_voice, second_voice, script_json, created_at "
            "FROM podcasts WHERE subject_id = ?1 ORDER BY created_at DESC, id",
            [&](RowReader& row) {
              stored.push_back(StoredPodcastRow{row.text(0), row.text(1),
                                                static_cast<std::uint32_t>(row.integer(2)), row.text(3), row.text(4),
                                                row.text(5), row.text(6), row.integer(7)});
            },
            subject_id);
        if (!read) return std::unexpected(std::move(read.error()));
        return stored;
      });
  if (!rows) return std::unexpected(std::move(rows.error()));
  return summarize_stored_podcasts(*rows, read_script);
}

}  // namespace tamrel
