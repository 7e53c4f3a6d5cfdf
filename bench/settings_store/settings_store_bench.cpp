// Cost of saving the learner settings: store_app_settings through the database wrapper (one
// deferred transaction of 21 upserts and the delete of the retired keys, the values encoded by
// the JSON writer) against the same statements with the same JSON texts run through the raw
// SQLite C API. Each side works on a library file of its own, made and opened the same way
// (write-ahead log, full sync). Each side is the best of several alternating rounds; the last
// line is the time ratio, ours over the raw API's.
//
//   settings_store_bench [SAVES]
#include <fmt/core.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "database/library_open.h"
#include "platform/wall_clock.h"
#include "settings/app_settings_store.h"
#include "bench/ratio_line.h"

namespace {

using Clock = std::chrono::steady_clock;
using tamrel::AppSettingsDto;
using tamrel::database::Database;

constexpr int kRounds = 9;
constexpr const char* kUpsert =
    "INSERT INTO app_settings (key, value_json, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
    "value_json = excluded.value_json, updated_at = excluded.updated_at";
constexpr const char* kDeleteRetired =
    "DELETE FROM app_settings WHERE key IN ( 'animationsEnabled', 'reduceMotion', 'deckViewDensity', "
    "'aiReasoningEffort' )";

// The rows a save of the default record writes, as the store encodes them.
constexpr std::array<std::pair<const char*, const char*>, 21> kRows = {{
    {"theme", "\"dark\""},           {"uiFont", "\"plex\""},
    {"cardFont", "\"plex\""},        {"uiScale", "100"},
    {"cardBaseSize", "18"},          {"motionPreference", "\"system\""},
    {"materialPreference", "\"automatic\""}, {"decorativeArtwork", "true"},
    {"celebrationsEnabled", "true"}, {"tutorialsEnabled", "false"},
    {"confirmDeletions", "true"},    {"practiceShuffle", "true"},
    {"displayQuestionOnAnswer", "true"}, {"desiredRetention", "0.9"},
    {"dailyNewLimit", "20"},         {"dailyReviewLimit", "200"},
    {"newDayStartHour", "4"},        {"guidePdfTheme", "\"sage\""},
    {"guidePdfIncludeNotes", "true"}, {"lectureAudioWithNewLessons", "true"},
    {"speechAutoSendSeconds", "2"},
}};

void check(int code, sqlite3* handle, const char* what) {
  if (code != SQLITE_OK && code != SQLITE_DONE) throw std::runtime_error(fmt::format("{}: {}", what, sqlite3_errmsg(handle)));
}

// One save through the C API: the same statements the store runs, the upsert prepared once per
// save as the store does.
void raw_save(sqlite3* handle, std::int64_t now) {
  check(sqlite3_exec(handle, "BEGIN DEFERRED", nullptr, nullptr, nullptr), handle, "begin");
  sqlite3_stmt* upsert = nullptr;
  check(sqlite3_prepare_v2(handle, kUpsert, -1, &upsert, nullptr), handle, "prepare");
  for (const auto& [key, value] : kRows) {
    sqlite3_reset(upsert);
    sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(upsert, 2, value, -1, SQLITE_STATIC);
    sqlite3_bind_int64(upsert, 3, now);
    check(sqlite3_step(upsert), handle, "upsert");
  }
  sqlite3_finalize(upsert);
  check(sqlite3_exec(handle, kDeleteRetired, nullptr, nullptr, nullptr), handle, "delete");
  check(sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr), handle, "commit");
}

Database open_library(const std::filesystem::path& path) {
  auto opened = tamrel::database::open_library_database(path, tamrel::sqlite::ConnectionOrigin::own);
  if (!opened) throw std::runtime_error(opened.error());
  return std::move(*opened);
}

double seconds_of(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamrel-settings-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    const int saves = argc > 1 ? std::stoi(argv[1]) : 400;
    const ScratchDirectory directory;
    const Database raw = open_library(directory.path() / "raw.sqlite3");
    const Database wrapped = open_library(directory.path() / "wrapped.sqlite3");
    // The raw side borrows the handle of its own library; nothing else uses that connection.
    sqlite3* raw_handle = *tamrel::database::with_connection(
        raw, [](tamrel::sqlite::Connection& connection) -> tamrel::Result<sqlite3*> { return connection.handle(); });
    const AppSettingsDto settings;
    // Both sides stamp every save with a new time, so that every save really changes its rows
    // (SQLite skips writing a row whose bytes stay the same, and its commit then syncs nothing).
    tamrel::platform::FakeWallClock clock;
    const tamrel::platform::ScopedWallClock installed_clock(clock);
    std::int64_t raw_now = 1'700'000'000'000;

    double raw_best = 1e9;
    double wrapped_best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      raw_best = std::min(raw_best, seconds_of([&] {
                            for (int i = 0; i < saves; ++i) raw_save(raw_handle, ++raw_now);
                          }));
      wrapped_best = std::min(wrapped_best, seconds_of([&] {
                                for (int i = 0; i < saves; ++i) {
                                  clock.advance(1);
                                  auto stored = tamrel::database::with_connection(
                                      wrapped, [&](tamrel::sqlite::Connection& connection) {
                                        return tamrel::store_app_settings(connection, settings);
                                      });
                                  if (!stored) throw std::runtime_error(stored.error().message);
                                }
                              }));
    }
    fmt::print("raw sqlite3 C API: {:.1f} us per save\n", raw_best * 1e6 / saves);
    fmt::print("store_app_settings: {:.1f} us per save\n", wrapped_best * 1e6 / saves);
    tamrel::bench::print_ratio_line("settings_store", wrapped_best, raw_best, "raw sqlite3 C API");
    return 0;
  } catch (const std::exception& error) {
    fmt::print(stderr, "settings_store_bench: {}\n", error.what());
    return 1;
  }
}
