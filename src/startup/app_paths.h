// AppPaths: the application's fixed locations under its data directory, published once by
// start-up as managed state and read by command wrappers (the application-information report,
// and later the asset, document and transfer code). This is the value only: building it
// computes paths and touches nothing on disk; creating the managed directory tree is the
// start-up stage's work. Header only, so that the domains that read it need no link to start-up.
// Immutable once built; copies are independent; any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace tamrel {

struct AppPaths {
  static constexpr std::string_view kManagedStateKind = "AppPaths";

  std::filesystem::path app_data_dir;   // the application data directory itself
  std::filesystem::path database_path;  // app_data_dir / "library.sqlite3"
  std::filesystem::path images_dir;     // app_data_dir / "assets" / "images"

  friend bool operator==(const AppPaths&, const AppPaths&) = default;
};

// The locations under `app_data_dir`, joined component by component.
inline AppPaths app_paths_for(const std::filesystem::path& app_data_dir) {
  return AppPaths{
      .app_data_dir = app_data_dir,
      .database_path = app_data_dir / "library.sqlite3",
      .images_dir = app_data_dir / "assets" / "images",
  };
}

// The diagnostic log file of a data directory: app_data_dir / "diagnostics" / "tamrel.jsonl".
// Computed, never read from the running log, so it names the file even when the log could
// not be started.
inline std::filesystem::path diagnostic_log_path_for(const std::filesystem::path& app_data_dir) {
  return app_data_dir / "diagnostics" / "tamrel.jsonl";
}

}  // namespace tamrel
