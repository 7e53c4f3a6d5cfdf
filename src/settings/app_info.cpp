#include "settings/app_info.h"

#include "database/sqlite_error_mapping.h"
#include "logging/diagnostic_sanitizer.h"

namespace tamrel {
namespace {

std::string path_text(const std::filesystem::path& path) { return to_valid_diagnostic_text(path.native()); }

}  // namespace

sqlite::SqliteResult<std::int64_t> read_schema_user_version(sqlite::Connection& connection) {
  return sqlite::query_single_value(connection, "PRAGMA user_version", &sqlite::Statement::read_int64);
}

Result<AppInfo> build_app_info(const AppPaths& paths, const database::Database& database) {
  auto version = database::with_connection(database, [](sqlite::Connection& connection) -> Result<std::int64_t> {
    auto read = read_schema_user_version(connection);
    if (!read) return std::unexpected(database::database_error(read.error()));
    return *read;
  });
  if (!version) return std::unexpected(std::move(version.error()));
  return AppInfo{
      .app_version = std::string(kAppVersion),
      .data_directory = path_text(paths.app_data_dir),
      .database_path = path_text(paths.database_path),
      .image_directory = path_text(paths.images_dir),
      .diagnostic_log_path = path_text(diagnostic_log_path_for(paths.app_data_dir)),
      .database_schema_version = *version,
  };
}

}  // namespace tamrel
