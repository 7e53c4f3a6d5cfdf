// Cost of the shared connection wrapper: 100,000 calls of with_connection, each stepping a
// prepared "SELECT ?1" under the default diagnostic filter, against the same statement stepped
// 100,000 times with the raw C API on the same connection. Each side is the best of several
// alternating rounds. The last line is the time ratio, ours over the raw loop's.
//
//   database_wrapper_bench [CALLS]
#include <fmt/core.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "database/database.h"
#include "bench/ratio_line.h"

namespace {

using Clock = std::chrono::steady_clock;
using tamrel::database::Database;
using tamrel::database::with_connection;
using tamrel::sqlite::Connection;

constexpr int kRounds = 7;

std::int64_t raw_loop(sqlite3_stmt* statement, std::int64_t calls) {
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < calls; ++i) {
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, i);
    if (sqlite3_step(statement) != SQLITE_ROW) throw std::runtime_error("raw step failed");
    sum += sqlite3_column_int64(statement, 0);
  }
  return sum;
}

std::int64_t wrapper_loop(const Database& database, tamrel::sqlite::Statement& statement,
                          std::int64_t calls) {
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < calls; ++i) {
    auto value = with_connection(database, [&](Connection&) -> tamrel::Result<std::int64_t> {
      if (!statement.bind_all(i) || !statement.step_required_row())
        return tamrel::fail("bench", "step failed");
      auto read = statement.read_int64(0);
      if (!read) return tamrel::fail("bench", "read failed");
      return *read;
    });
    if (!value) throw std::runtime_error("wrapped step failed");
    sum += *value;
  }
  return sum;
}

double seconds_of(const std::function<std::int64_t()>& run, std::int64_t expected) {
  const auto start = Clock::now();
  if (run() != expected) throw std::runtime_error("wrong sum");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::int64_t calls = argc > 1 ? std::stoll(argv[1]) : 100'000;
    auto opened = tamrel::sqlite::open_in_memory_connection();
    if (!opened) throw std::runtime_error(opened.error().display_text());
    // The statement outlives the calls on purpose: both sides step the same prepared statement.
    auto statement = opened->prepare("SELECT ?1");
    if (!statement) throw std::runtime_error(statement.error().display_text());
    const Database database(std::move(*opened));
    const std::int64_t expected = calls * (calls - 1) / 2;

    double raw_best = 1e9;
    double wrapped_best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      raw_best = std::min(
          raw_best, seconds_of([&] { return raw_loop(statement->handle(), calls); }, expected));
      wrapped_best =
          std::min(wrapped_best,
                   seconds_of([&] { return wrapper_loop(database, *statement, calls); }, expected));
    }
    fmt::print("raw sqlite3_step:  {:.1f} ns per call\n",
               raw_best * 1e9 / static_cast<double>(calls));
    fmt::print("with_connection:   {:.1f} ns per call\n",
               wrapped_best * 1e9 / static_cast<double>(calls));
    tamrel::bench::print_ratio_line("database_wrapper", wrapped_best, raw_best, "raw sqlite3_step");
    return 0;
  } catch (const std::exception& error) {
    fmt::print(stderr, "database_wrapper_bench: {}\n", error.what());
    return 1;
  }
}
