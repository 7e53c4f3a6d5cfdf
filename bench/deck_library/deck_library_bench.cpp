// Cost of the three deck-library reads on a large library: `list_decks` (2,000 decks),
// `get_subject_library` (500 subjects) and `list_deck_card_summaries` sorted by practice at
// offset 9,900 of a 10,000-note deck, each through the domain function and the JSON writer as
// the command path runs it, against the same statements run by the `sqlite3` program on the same
// file. The statements the peer runs are those our reads ran, captured with their bound values
// by SQLite's statement trace, so both sides do exactly the same SQL work; the peer's time is its
// run of the statements repeated, less a run that only opens the file. Each side is the median of
// several rounds. The library holds 2,000 decks in 500 subjects, 200,000 notes and 400,000 cards
// with schedules, generated once in a temporary directory.
//
//   deck_library_bench [ROUNDS]
#include <fmt/core.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ratio_line.h"
#include "base/json/codec.h"
#include "database/database.h"
#include "database/release_lineage.h"
#include "database/sqlite/connection.h"
#include "decks/deck_card_list.h"
#include "decks/deck_store.h"
#include "platform/wall_clock.h"
#include "subjects/subject_commands.h"

namespace {

using Clock = std::chrono::steady_clock;
using tamrel::database::Database;

constexpr int kRepetitions = 5;  // peer statements per sqlite3 run
constexpr const char* kBigDeck = "00000000000000000000000000000000";

void check_sql(tamrel::sqlite::Connection& connection, const std::string& sql) {
  if (auto done = connection.exec_batch(sql); !done) throw std::runtime_error(done.error().display_text());
}

// 500 subjects; deck 0 holds 10,000 notes, decks 1..1999 share the other 190,000; two cards
// (forward and reverse) per note, each with a schedule, and a review on every third forward card.
void generate_library(const std::filesystem::path& path) {
  auto connection = tamrel::sqlite::open_connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                                    tamrel::sqlite::ConnectionOrigin::own);
  if (!connection) throw std::runtime_error(connection.error().display_text());
  if (auto made = tamrel::database::initialize_release_baseline(*connection); !made) throw std::runtime_error(made.error());
  check_sql(*connection,
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
            "INSERT INTO document_collections (id, name, sort_order, created_at, updated_at) "
            "SELECT printf('%032x', 1000000 + i), 'Subject ' || i, (i + 1) * 1000, 1, 1 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
            "INSERT INTO decks (id, name, sort_order, created_at, updated_at, subject_id) "
            "SELECT printf('%032x', i), 'Deck ' || i, (i / 500 + 1) * 1000, 1, 1, printf('%032x', 1000000 + i % 500) "
            "FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999) "
            "INSERT INTO notes (id, deck_id, front_doc, back_doc, front_text, back_text, created_at, updated_at) "
            "SELECT printf('a%031x', i), printf('%032x', CASE WHEN i < 10000 THEN 0 ELSE 1 + i % 1999 END), '{}', "
            "'{}', 'Question ' || i, 'Answer ' || i, i, i FROM n;"
            "INSERT INTO cards (id, note_id, deck_id, direction, created_at, updated_at) "
            "SELECT 'c' || substr(id, 2), id, deck_id, 'forward', 1, 1 FROM notes;"
            "INSERT INTO cards (id, note_id, deck_id, direction, created_at, updated_at) "
            "SELECT 'd' || substr(id, 2), id, deck_id, 'reverse', 1, 1 FROM notes;"
            "INSERT INTO card_schedules (card_id, state, due_at, last_review_at, scheduler_name, scheduler_version, "
            "updated_at) SELECT id, 2, created_at * 1000, 0, 'fsrs', 'bench', 0 FROM cards;"
            "INSERT INTO review_events (id, submission_id, card_id, reviewed_at, rating, answer_correct, confidence, "
            "response_time_ms, state_before, state_after, due_before, due_after, stability_before, stability_after, "
            "difficulty_before, difficulty_after, scheduled_days_before, scheduled_days_after, scheduler_name, "
            "scheduler_version, created_at) SELECT 'e' || substr(id, 2), 'f' || substr(id, 2), id, rowid, 3, 1, "
            "'somewhat_confident', 1000, 2, 2, 0, 0, 1.0, 1.0, 1.0, 1.0, 1, 1, 'fsrs', 'bench', 1 FROM cards "
            "WHERE direction = 'forward' AND rowid % 3 = 0;"
            "COMMIT;");
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double seconds_of(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The statements a read runs, with their bound values, in order.
std::vector<std::string> captured;
int capture_statement(unsigned, void*, void* statement, void*) {
  char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
  if (expanded != nullptr) {
    captured.emplace_back(expanded);
    sqlite3_free(expanded);
  }
  return 0;
}

std::vector<std::string> statements_of(const Database& database, const std::function<void()>& read) {
  captured.clear();
  (void)tamrel::database::with_connection(database, [](tamrel::sqlite::Connection& connection) -> tamrel::Result<void> {
    sqlite3_trace_v2(connection.handle(), SQLITE_TRACE_STMT, capture_statement, nullptr);
    return {};
  });
  read();
  (void)tamrel::database::with_connection(database, [](tamrel::sqlite::Connection& connection) -> tamrel::Result<void> {
    sqlite3_trace_v2(connection.handle(), 0, nullptr, nullptr);
    return {};
  });
  return captured;
}

// One sqlite3 run of `script` on the library, its output discarded; wall seconds.
double sqlite3_run(const std::filesystem::path& library, const std::filesystem::path& script) {
  const std::string command = fmt::format("sqlite3 '{}' < '{}' > /dev/null", library.string(), script.string());
  double seconds = 0;
  const double measured = seconds_of([&] {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 failed: " + command);
  });
  seconds = measured;
  return seconds;
}

// The peer's time for one run of the statements: a run of them repeated, less a run that only
// opens the file, divided by the repetitions.
double peer_seconds(const std::filesystem::path& library, const std::filesystem::path& directory,
                    const std::vector<std::string>& statements, int rounds) {
  const std::filesystem::path work = directory / "peer.sql";
  const std::filesystem::path empty = directory / "empty.sql";
  {
    std::ofstream out(work);
    for (int r = 0; r < kRepetitions; ++r) {
      for (const std::string& statement : statements) out << statement << ";\n";
    }
    std::ofstream(empty) << "SELECT 1;\n";
  }
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const double full = sqlite3_run(library, work);
    const double bare = sqlite3_run(library, empty);
    times.push_back(std::max(full - bare, 1e-9) / kRepetitions);
  }
  return median(times);
}

double own_seconds(const std::function<void()>& read, int rounds) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) times.push_back(seconds_of(read));
  return median(times);
}

template <class T>
void encode_or_throw(const tamrel::Result<T>& result) {
  if (!result) throw std::runtime_error(result.error().message);
  std::string text = tamrel::json::encode(*result);
  if (text.empty()) throw std::runtime_error("empty answer");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  char pattern[] = "/tmp/deck_library_bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path directory(pattern);
  const std::filesystem::path library = directory / "library.sqlite3";
  try {
    generate_library(library);
    auto connection = tamrel::sqlite::open_connection(library, SQLITE_OPEN_READWRITE,
                                                      tamrel::sqlite::ConnectionOrigin::own);
    if (!connection) throw std::runtime_error(connection.error().display_text());
    const Database database(std::move(*connection));
    const tamrel::DeckCardSummaryQuery page{kBigDeck, "", "practiced_desc", 100, 9900};

    const struct {
      const char* name;
      std::function<void()> read;
    } reads[] = {
        {"deck_list_2000", [&] { encode_or_throw(tamrel::list_decks(database)); }},
        {"subject_library_500", [&] { encode_or_throw(tamrel::get_subject_library(database)); }},
        {"deck_cards_page_10k", [&] { encode_or_throw(tamrel::list_deck_card_summaries(database, page)); }},
    };
    struct Line {
      std::string name;
      double ours;
      double theirs;
    };
    std::vector<Line> lines;
    for (const auto& read : reads) {
      const std::vector<std::string> statements = statements_of(database, read.read);
      read.read();  // warm the page cache for both sides
      const double ours = own_seconds(read.read, rounds);
      const double theirs = peer_seconds(library, directory, statements, rounds);
      fmt::print("{}: ours {:.3f} ms, sqlite3 {:.3f} ms over {} statements\n", read.name, ours * 1e3, theirs * 1e3,
                 statements.size());
      lines.push_back({read.name, ours, theirs});
    }
    for (const Line& line : lines) tamrel::bench::print_ratio_line(line.name, line.ours, line.theirs, "sqlite3");
  } catch (const std::exception& failure) {
    fmt::print(stderr, "deck_library_bench: {}\n", failure.what());
    std::filesystem::remove_all(directory);
    return 1;
  }
  std::filesystem::remove_all(directory);
  return 0;
}
