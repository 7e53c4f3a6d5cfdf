// The application-information report: where the application keeps its data and which schema
// version the library has, as the `get_app_info` command answers it (`AppInfo`). Paths are shown
// as text; bytes that are not UTF-8 become U+FFFD. The diagnostic log's path is computed from
// the data directory, so it is reported even when the log could not be started. Any thread; the
// schema version is read through the database wrapper.
#pragma once

#include <cstdint>
#include <string>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "database/database.h"
#include "startup/app_paths.h"

namespace tamrel {

inline constexpr std::string_view kAppVersion = "0.1.1";

struct AppInfo {
  std::string app_version;
  std::string data_directory;
  std::string database_path;
  std::string image_directory;
  std::string diagnostic_log_path;
  std::int64_t database_schema_version = 0;

  friend bool operator==(const AppInfo&, const AppInfo&) = default;
};

constexpr auto describe_json(json::For<AppInfo>) {
  return json::record<AppInfo>("AppInfo", json::required("appVersion", &AppInfo::app_version),
                               json::required("dataDirectory", &AppInfo::data_directory),
                               json::required("databasePath", &AppInfo::database_path),
                               json::required("imageDirectory", &AppInfo::image_directory),
                               json::required("diagnosticLogPath", &AppInfo::diagnostic_log_path),
                               json::required("databaseSchemaVersion", &AppInfo::database_schema_version));
}

// "PRAGMA user_version" on a connection the caller holds.
sqlite::SqliteResult<std::int64_t> read_schema_user_version(sqlite::Connection& connection);

// The report for `paths` and `database`. The schema version is read first; when it cannot be,
// the database error record is the whole answer.
Result<AppInfo> build_app_info(const AppPaths& paths, const database::Database& database);

}  // namespace tamrel
