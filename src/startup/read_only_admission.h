// Read-only library admission: before start-up opens the library for writing (stage
// `upgrade_preflight`), it looks at the library file without changing anything and decides
// whether there is nothing to convert (no library yet, an empty one, or one already on the
// release lineage "tamrel-release-v1" at schema 26), whether the library must be upgraded to
// that lineage (after SQLite's integrity and foreign-key checks passed), or whether start-up
// must stop with a message.
//
// Nothing is followed through a symbolic link and nothing is written: the journals and the file
// are inspected with lstat, and the file is opened read-only without following links, with
// untrusted schema functions refused. Without journals the file is opened immutable, so that
// SQLite creates no "-wal" or "-shm" beside it (a read-only connection to a write-ahead-log
// library would otherwise leave both behind); this is safe because the ownership lock is held and
// the earlier stages finished any restore or upgrade. A "-wal" left beside its "-shm" is read
// with the shared-memory index opened read-only, so neither changes; other journals are read
// through a read-only open as usual, so that their content counts. The connection is closed
// before the answer.
//
// Any thread; runs once per start-up on its worker.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "database/sqlite/connection.h"
#include "startup/upgrade_registry.h"

namespace tamrel {

inline constexpr std::string_view kPrePublicMarker = "PRE_PUBLIC_DATABASE_REQUIRES_RESET";

// Nothing to convert (none), the upgrade plan, or the failure message.
std::expected<std::optional<LibraryUpgradePlan>, std::string> admit_library_read_only(
    const std::filesystem::path& database_path);

// PRAGMA integrity_check must answer "ok" and no foreign key may be violated.
std::expected<void, std::string> verify_pre_upgrade_library(sqlite::Connection& connection);

// Writes the library build record (lineage "tamrel-release-v1", schema 26) through the upgrade
// registry's writer and answers its result.
std::expected<void, std::string> record_release_library_build(const std::filesystem::path& app_data_dir,
                                                               std::string_view application_identifier,
                                                               const UpgradeRegistry& upgrades = upgrade_registry());

}  // namespace tamrel
