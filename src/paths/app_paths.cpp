#include "paths/app_paths.h"

namespace tamrel {

std::string DirectoryCreationFailure::text() const {
  return "Could not create the directory " + directory.string() + ": " + error.message();
}

std::expected<AppPaths, DirectoryCreationFailure> resolve_app_paths(const std::filesystem::path& app_data_dir) {
  for (const std::string_view relative : kManagedDirectories) {
    const std::filesystem::path directory = app_data_dir / std::filesystem::path(relative);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // create_directories reports no error for an existing non-directory at the end of the path.
    if (!error && !std::filesystem::is_directory(directory, error) && !error) {
      error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) return std::unexpected(DirectoryCreationFailure{directory, error});
  }
  return app_paths_for(app_data_dir);
}

}  // namespace tamrel
