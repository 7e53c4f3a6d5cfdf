// AppPaths: the library's fixed locations under the application data directory, published once
// by start-up as managed state and copied into commands and background jobs. resolve_app_paths
// builds the value and creates the managed directory tree, so that every later file operation
// finds its directories in place; app_paths_for only computes the paths. The value is immutable
// once built and copies are independent; any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tamrel {

struct AppPaths {
  static constexpr std::string_view kManagedStateKind = "AppPaths";

  std::filesystem::path app_data_dir;    // the application data directory itself
  std::filesystem::path database_path;   // app_data_dir / "library.sqlite3"
  std::filesystem::path images_dir;      // app_data_dir / "assets" / "images"
  std::filesystem::path staging_dir;     // app_data_dir / "assets" / "staging"
  std::filesystem::path quarantine_dir;  // app_data_dir / "assets" / "quarantine"
  std::filesystem::path documents_dir;   // app_data_dir / "documents"

  friend bool operator==(const AppPaths&, const AppPaths&) = default;
};

// The locations under `app_data_dir`, joined component by component; touches nothing on disk.
inline AppPaths app_paths_for(const std::filesystem::path& app_data_dir) {
  return AppPaths{
      .app_data_dir = app_data_dir,
      .database_path = app_data_dir / "library.sqlite3",
      .images_dir = app_data_dir / "assets" / "images",
      .staging_dir = app_data_dir / "assets" / "staging",
      .quarantine_dir = app_data_dir / "assets" / "quarantine",
      .documents_dir = app_data_dir / "documents",
  };
}

inline AppPaths clone_app_paths(const AppPaths& paths) { return paths; }

// The diagnostic log file of a data directory: app_data_dir / "diagnostics" / "tamrel.jsonl".
// Computed, never read from the running log, so it names the file even when the log could
// not be started.
inline std::filesystem::path diagnostic_log_path_for(const std::filesystem::path& app_data_dir) {
  return app_data_dir / "diagnostics" / "tamrel.jsonl";
}

// The directory whose creation failed, and why.
struct DirectoryCreationFailure {
  std::filesystem::path directory;
  std::error_code error;

  // "Could not create the directory {path}: {reason}"
  [[nodiscard]] std::string text() const;
};

// The managed directories in the order they are created: assets/images, assets/staging,
// assets/quarantine, documents, documents/staging, transfers/imports, transfers/exports.
inline constexpr std::string_view kManagedDirectories[] = {
    "assets/images", "assets/staging",    "assets/quarantine", "documents",
    "documents/staging", "transfers/imports", "transfers/exports",
};

// Computes the paths and creates the seven managed directories in order, each with its missing
// parents (an existing directory is no error). The first failure ends it; directories created
// before it stay.
std::expected<AppPaths, DirectoryCreationFailure> resolve_app_paths(const std::filesystem::path& app_data_dir);

}  // namespace tamrel
