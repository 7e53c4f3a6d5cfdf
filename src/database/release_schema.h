// The release schema lineage as data built into the program: the two lineage texts, the release
// baseline script that creates a library at release schema 1, and the 25 release migrations that
// take it to release schema 26, each with its name, the label its checks use in messages, its SQL
// text and the SHA-256 of that text. The texts are the files under src/database/schema, embedded
// at build time (cmake/LibrarySchema.cmake).
//
// ReleaseCatalogue bundles a baseline and a migration list so that tests can run the release
// operations on a catalogue of their own; `built_in_release_catalogue()` is this build's.
// Constants and catalogues are immutable; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tamrel::database {

inline constexpr std::string_view RELEASE_LINEAGE = "tamrel-release-v1";
inline constexpr std::string_view LEGACY_LINEAGE = "tamrel-public-v1";
inline constexpr std::int64_t RELEASE_SCHEMA_VERSION = 26;
inline constexpr std::string_view RELEASE_BASELINE_NAME = "release_baseline";

struct ReleaseMigration {
  std::int64_t version = 0;
  std::string_view name;
  std::string_view label;     // the wording the migration's schema checks use in messages
  std::string_view sql;
  std::string_view checksum;  // SHA-256 of `sql`, 64 lower-case hexadecimal digits
};

extern const std::string_view RELEASE_BASELINE_SQL;
extern const std::string_view RELEASE_BASELINE_CHECKSUM;
// Versions 2 to 26 in ascending order.
extern const std::array<ReleaseMigration, 25> RELEASE_MIGRATIONS;

// The built-in migration of `version`, or null outside 2..26.
const ReleaseMigration* find_release_migration(std::int64_t version);

struct ReleaseCatalogue {
  std::string_view baseline_sql;
  std::string_view baseline_checksum;
  std::span<const ReleaseMigration> migrations;  // ascending, consecutive from 2

  // The migration of `version` in this catalogue, or null.
  [[nodiscard]] const ReleaseMigration* find(std::int64_t version) const;
};

const ReleaseCatalogue& built_in_release_catalogue();

}  // namespace tamrel::database
