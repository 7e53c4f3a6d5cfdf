// The podcast list of a subject and the stamp of a notebook's move into a subject.
//
// The summaries read each kept podcast script again through the podcasts' own reader (given as
// `KeptPodcastScriptReader`, the podcasts subsystem's `parse_kept_podcast_script`), leave out a
// podcast whose script no longer validates, and estimate the playing time at 150 words a minute
// (rounded up, at least 1, saturating at the largest unsigned 32-bit value).
//
// `run_notebook_move` reads the clock before the library lock is taken and hands that time to
// the notebooks' locked move. Pure functions, or functions that take the connection's wrapper
// themselves; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "database/database.h"
#include "platform/wall_clock.h"

namespace tamrel {

struct PodcastTurn {
  std::string host;
  std::string text;
};

struct PodcastChapter {
  std::string lesson_id;
  std::int64_t revision_number = 0;
  std::string title;
  std::vector<PodcastTurn> turns;
};

struct PodcastScript {
  std::int64_t schema_version = 0;
  std::string title;
  std::vector<PodcastChapter> chapters;
};

// One stored `podcasts` row as the list reads it.
struct StoredPodcastRow {
  std::string id;
  std::string subject_id;
  std::uint32_t target_minutes = 0;
  std::string model_id;
  std::string first_voice;
  std::string second_voice;
  std::string script_json;
  std::int64_t created_at = 0;
};

// Reads and checks the kept script of a row again; a damaged one answers "podcast_script_invalid".
using KeptPodcastScriptReader = std::function<Result<PodcastScript>(const StoredPodcastRow&)>;

// One entry of the podcast list (`PodcastSummary`).
struct PodcastSummary {
  std::string id;
  std::string subject_id;
  std::string title;
  std::uint32_t target_minutes = 0;
  std::uint32_t minutes = 0;
  std::vector<std::string> lesson_titles;
  std::int64_t created_at = 0;
  friend bool operator==(const PodcastSummary&, const PodcastSummary&) = default;
};
constexpr auto describe_json(json::For<PodcastSummary>) {
  using P = PodcastSummary;
  return json::record<P>("PodcastSummary", json::required("id", &P::id), json::required("subjectId", &P::subject_id),
                         json::required("title", &P::title), json::required("targetMinutes", &P::target_minutes),
                         json::required("minutes", &P::minutes), json::required("lessonTitles", &P::lesson_titles),
                         json::required("createdAt", &P::created_at));
}

// Words of every turn of every chapter: maximal runs of characters that are not Unicode white space.
std::uint64_t count_podcast_script_words(const std::vector<PodcastChapter>& chapters);
// ceil(words / 150), at least 1, saturating.
std::uint32_t podcast_minutes(std::uint64_t words);
std::vector<std::string> list_podcast_chapter_titles(const std::vector<PodcastChapter>& chapters);
// The rows in their order, damaged scripts left out.
std::vector<PodcastSummary> summarize_stored_podcasts(const std::vector<StoredPodcastRow>& rows,
                                                      const KeptPodcastScriptReader& read_script);

// The body of `list_subject_podcasts`: the identifier ("subject"), the subject's existence
// ("subject_not_found", "That subject is no longer in the library."), then its podcasts newest
// first (equal times by identifier), summarised.
Result<std::vector<PodcastSummary>> list_subject_podcasts(const database::Database& database,
                                                          std::string_view subject_id,
                                                          const KeptPodcastScriptReader& read_script);

// Reads the clock ("invalid_system_clock", the move not attempted), then runs
// `locked_move(connection, input, now)` inside the database wrapper and answers its result.
template <class Input, class LockedMove>
auto run_notebook_move(const database::Database& database, const Input& input, LockedMove&& locked_move)
    -> decltype(locked_move(std::declval<sqlite::Connection&>(), input, std::int64_t{})) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  return database::with_connection(
      database, [&](sqlite::Connection& connection) { return locked_move(connection, input, *now); });
}

}  // namespace tamrel
