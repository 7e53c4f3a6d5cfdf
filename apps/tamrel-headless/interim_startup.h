// The start-up of tamrel-headless until the durable start-up exists: the first stages, through
// the library open. In order: the data directory made absolute and created with its missing
// parents (mode 0700); the diagnostic log started in it; the library ownership lock; the
// open-time check registrations; the library database `library.sqlite3` opened (created,
// migrated and checked); the application paths (with `assets/images` created). Publication of
// the managed states is the caller's. Main thread, once.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "database/database.h"
#include "startup/app_paths.h"

namespace tamrel {

struct InterimStartup {
  database::Database database;
  AppPaths paths;
};

// The opened library, or the text that explains the failure (the runner prints it and exits 78).
std::expected<InterimStartup, std::string> run_interim_startup(const std::filesystem::path& data_directory);

}  // namespace tamrel
