// The table of the 30 public schema migrations of the legacy lineage "tamrel-public-v1": one
// record per migration with its version, its name, the SQL text that brings a library from the
// previous version to this one, the SHA-256 of that text, and whether it rebuilds tables that
// others reference (applied with foreign-key enforcement suspended).
//
// This build carries the versions, names and rebuild flags only. The texts, which must reach
// exactly the legacy schema 30, and with them the checksums, come together with the conversion
// into the release lineage; until then `public_migration_texts_present` answers false for the
// built-in table and the library open refuses a legacy public library before writing anything.
// Every public-lineage operation takes its table as a parameter, so tests run them on a table of
// their own. Immutable data; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tamrel::database {

inline constexpr std::int64_t LATEST_PUBLIC_SCHEMA_VERSION = 30;

struct PublicMigration {
  std::int64_t version = 0;
  std::string_view name;
  std::string_view checksum;  // SHA-256 of `sql`, 64 lower-case hexadecimal digits
  std::string_view sql;
  bool table_rebuild = false;
};

using PublicMigrationTable = std::span<const PublicMigration>;

extern const std::array<PublicMigration, 30> PUBLIC_MIGRATIONS;

// True when every entry carries its SQL text and a 64-character checksum.
bool public_migration_texts_present(PublicMigrationTable migrations);

}  // namespace tamrel::database
