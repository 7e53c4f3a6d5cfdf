// Library files built in code for the start-up tests: a release library at schema 26 or at an
// older release schema, closed before the caller looks at it, and a snapshot of a directory's
// entries with their modification times, to show that an inspection left everything as it was.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "database/library_schema.h"
#include "database/release_lineage.h"
#include "database/release_schema.h"
#include "database/sqlite/connection.h"

namespace tamrel::testing {

inline sqlite::Connection open_fixture_connection(const std::filesystem::path& path) {
  auto connection = sqlite::open_connection(path, sqlite::open_flags::library, sqlite::ConnectionOrigin::own);
  if (!connection) throw std::runtime_error(connection.error().display_text());
  return std::move(*connection);
}

inline void run_fixture_sql(sqlite::Connection& connection, std::string_view sql) {
  if (auto done = connection.exec_batch(sql); !done) throw std::runtime_error(done.error().display_text());
}

// A release library at `version` (1 to 26): the baseline and the release migrations up to it.
inline sqlite::Connection release_library_at(const std::filesystem::path& path, std::int64_t version) {
  sqlite::Connection connection = open_fixture_connection(path);
  const database::LibrarySchema& schema = database::built_in_library_schema();
  run_fixture_sql(connection, "BEGIN IMMEDIATE");
  run_fixture_sql(connection, schema.release->baseline_sql);
  if (auto set = database::set_release_lineage(connection, schema); !set) throw std::runtime_error(set.error());
  for (const database::ReleaseMigration& migration : schema.release->migrations) {
    if (migration.version > version) break;
    if (auto applied = database::apply_release_migration(connection, migration, schema); !applied) {
      throw std::runtime_error(applied.error());
    }
  }
  run_fixture_sql(connection, "COMMIT");
  return connection;
}

struct EntryState {
  std::uintmax_t size = 0;
  std::int64_t modified_ns = 0;
  friend bool operator==(const EntryState&, const EntryState&) = default;
};

// Name → size and modification time of each entry of `directory`.
inline std::map<std::string, EntryState> directory_listing(const std::filesystem::path& directory) {
  std::map<std::string, EntryState> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    entries[entry.path().filename()] = EntryState{
        static_cast<std::uintmax_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
  }
  return entries;
}

}  // namespace tamrel::testing
