#include "interim_startup.h"

#include <fmt/core.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "database/library_open.h"
#include "database/open_checks.h"
#include "database/ownership_lock.h"
#include "database/stored_payload_checks.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_log.h"

namespace tamrel {
namespace {

// Creates `directory` and its missing parents, each private to the user (0700); an existing
// directory is kept as it is.
std::error_code create_private_directories(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path step = directory; !step.empty(); step = step.parent_path()) {
    if (std::filesystem::exists(step, error)) break;
    missing.push_back(step);
    if (step == step.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  }
  if (!std::filesystem::is_directory(directory, error)) {
    return error ? error : std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

// The one call that opens the library for the interim start-up; the durable start-up replaces
// this whole file.
std::expected<database::Database, std::string> open_library_for_interim_startup(const std::filesystem::path& path) {
  return database::open_library_database(path, sqlite::ConnectionOrigin::own);
}

}  // namespace

std::expected<InterimStartup, std::string> run_interim_startup(const std::filesystem::path& data_directory) {
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::absolute(data_directory, error).lexically_normal();
  if (error) return std::unexpected(fmt::format("The data directory {} cannot be used: {}", data_directory.string(), error.message()));
  if (auto created = create_private_directories(directory)) {
    return std::unexpected(fmt::format("The data directory {} could not be created: {}", directory.string(), created.message()));
  }
  init_diagnostics(directory);

  if (auto locked = database::acquire_library_ownership_lock(directory); !locked) {
    return std::unexpected(locked.error());
  }

  database::register_stored_payload_checks(database::library_open_checks());

  const AppPaths paths = app_paths_for(directory);
  auto opened = open_library_for_interim_startup(paths.database_path);
  if (!opened) return std::unexpected(fmt::format("The library could not be opened: {}", opened.error()));

  if (auto created = create_private_directories(paths.images_dir)) {
    return std::unexpected(fmt::format("The image folder {} could not be created: {}", paths.images_dir.string(), created.message()));
  }
  log_app_info("headless_startup_completed", "tamrel-headless opened the library and serves commands.");
  return InterimStartup{std::move(*opened), paths};
}

}  // namespace tamrel
