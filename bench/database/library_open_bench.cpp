// Cost of opening a current release library: a library at release schema 26 holding about
// 200 MB of filler rows in a baseline table that no open-time content check reads
// (`generation_operations`), opened with open_library_database, against
// `sqlite3 FILE 'PRAGMA integrity_check'` on the same file in the same run. The open adds one
// foreign-key pass and the checks of empty payload tables to its one integrity check. Each side
// is the best of several alternating rounds. Also prints the time to create a fresh library.
// The last line is the time ratio, ours over the peer's.
//
//   library_open_bench [MEGABYTES]
#include <fcntl.h>
#include <fmt/core.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "database/library_open.h"
#include "bench/ratio_line.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void open_or_throw(const std::filesystem::path& path) {
  auto opened = tamrel::database::open_library_database(path, tamrel::sqlite::ConnectionOrigin::own);
  if (!opened) throw std::runtime_error(opened.error());
}

// Rows of about 1.5 KB each on disk: a JSON outcome object near its 1,024-character bound.
void fill(const std::filesystem::path& path, int megabytes) {
  auto connection = tamrel::sqlite::open_connection(path, tamrel::sqlite::open_flags::library,
                                                    tamrel::sqlite::ConnectionOrigin::own);
  if (!connection) throw std::runtime_error(connection.error().display_text());
  const std::string sql = fmt::format(
      "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
      "INSERT INTO generation_operations (id, purpose, started_at, state, outcome_json) "
      "SELECT printf('%032x', i), 'bench_filler', i, 'complete', "
      "json_object('filler', substr(hex(randomblob(500)), 1, 990)) FROM n; COMMIT;",
      megabytes * 667);
  if (auto filled = connection->exec_batch(sql); !filled) throw std::runtime_error(filled.error().display_text());
  if (auto checkpoint = connection->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)"); !checkpoint) {
    throw std::runtime_error(checkpoint.error().display_text());
  }
}

double time_sqlite3_integrity_check(const std::filesystem::path& path) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, 1);
    const std::string file = path.string();
    execlp("sqlite3", "sqlite3", file.c_str(), "PRAGMA integrity_check", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("sqlite3 integrity_check failed");
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 200;
  char pattern[] = "/tmp/tamrel-library-open-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path directory(pattern);
  const std::filesystem::path path = directory / "library.sqlite3";
  try {
    const auto created = Clock::now();
    open_or_throw(path);
    fmt::print("library_create: {:.1f} ms\n", seconds_since(created) * 1000.0);
    fill(path, megabytes);
    fmt::print("library_file: {:.0f} MB\n", static_cast<double>(std::filesystem::file_size(path)) / 1e6);

    double best_open = 1e9;
    double best_peer = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      const auto opened = Clock::now();
      open_or_throw(path);
      best_open = std::min(best_open, seconds_since(opened));
      best_peer = std::min(best_peer, time_sqlite3_integrity_check(path));
    }
    fmt::print("library_open: {:.1f} ms, sqlite3 integrity_check: {:.1f} ms\n", best_open * 1000.0, best_peer * 1000.0);
    tamrel::bench::print_ratio_line(fmt::format("library_open_{}mb", megabytes), best_open, best_peer,
                                    "sqlite3 integrity_check");
  } catch (const std::exception& error) {
    fmt::print(stderr, "library_open_bench: {}\n", error.what());
    std::filesystem::remove_all(directory);
    return 1;
  }
  std::filesystem::remove_all(directory);
  return 0;
}
