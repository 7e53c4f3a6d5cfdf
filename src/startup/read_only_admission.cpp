#include "startup/read_only_admission.h"

#include <fmt/core.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "database/entry.h"
#include "database/release_schema.h"

namespace tamrel {
namespace {

enum class FileKind { Missing, Regular, Other };

std::expected<FileKind, std::string> inspect_without_following(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return FileKind::Missing;
    return std::unexpected(std::error_code(errno, std::system_category()).message());
  }
  return S_ISREG(status.st_mode) ? FileKind::Regular : FileKind::Other;
}

// Which journals lie beside the library file.
struct Journals {
  bool wal = false;
  bool shm = false;
  bool rollback = false;
  [[nodiscard]] bool any() const { return wal || shm || rollback; }
};

// "file:" + the absolute path with every byte outside the unreserved set percent-encoded, and
// `parameters`.
std::string file_uri(const std::filesystem::path& absolute, std::string_view parameters) {
  std::string uri = "file:";
  for (const unsigned char byte : absolute.native()) {
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
    if (plain) {
      uri.push_back(static_cast<char>(byte));
    } else {
      uri += fmt::format("%{:02X}", byte);
    }
  }
  uri += '?';
  uri += parameters;
  return uri;
}

// Without journals the file is opened immutable: nothing else writes it meanwhile, and SQLite
// then creates no side file. A write-ahead log is read through its shared-memory index opened
// read-only, so that neither file changes; only a log without its index is opened as usual,
// since SQLite must build the index to read the log.
std::string inspection_name(const std::filesystem::path& absolute, const Journals& journals) {
  if (!journals.any()) return file_uri(absolute, "mode=ro&immutable=1");
  if (journals.wal && journals.shm) return file_uri(absolute, "mode=ro&readonly_shm=1");
  return absolute.string();
}

std::string sqlite_text(sqlite3* handle, int code) {
  return handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
}

// Read-only, no link followed, and the settings every connection carries plus untrusted schema
// functions refused; the handle is owned by the answered connection.
std::expected<sqlite::Connection, std::string> open_for_inspection(const std::filesystem::path& database_path,
                                                                   const Journals& journals) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(database_path, error);
  if (error) return std::unexpected(error.message());
  const std::string name = inspection_name(absolute, journals);
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI;
  sqlite3* handle = nullptr;
  const int opened = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
  sqlite::Connection connection(handle);
  if (opened != SQLITE_OK) return std::unexpected(sqlite_text(handle, opened));
  for (const int option : {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION}) {
    if (const int rc = sqlite3_db_config(handle, option, 0, static_cast<int*>(nullptr)); rc != SQLITE_OK) {
      return std::unexpected(sqlite_text(handle, rc));
    }
  }
  if (auto set = connection.exec_batch("PRAGMA recursive_triggers = OFF; PRAGMA trusted_schema = OFF"); !set) {
    return std::unexpected(set.error().display_text());
  }
  return connection;
}

// Steps 4 to 7 on the open connection; SQL failures answer SQLite's text alone.
std::expected<std::optional<LibraryUpgradePlan>, std::string> classify(sqlite::Connection& connection) {
  const auto sql_failure = [](const sqlite::SqliteError& error) { return std::unexpected(error.display_text()); };
  auto user_version = sqlite::query_single_value(connection, "PRAGMA user_version", &sqlite::Statement::read_int64);
  if (!user_version) return sql_failure(user_version.error());
  auto has_metadata = sqlite::query_single_value(
      connection, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'schema_metadata'",
      &sqlite::Statement::read_int64);
  if (!has_metadata) return sql_failure(has_metadata.error());

  if (*has_metadata > 0) {
    auto statement = connection.prepare("SELECT value FROM schema_metadata WHERE key = 'schema_lineage'");
    if (!statement) return sql_failure(statement.error());
    auto row = statement->step();
    if (!row) return sql_failure(row.error());
    std::optional<std::string> lineage;
    if (*row) {
      auto text = statement->read_text(0);
      if (!text) return sql_failure(text.error());
      lineage = std::move(*text);
    }
    if (lineage == database::RELEASE_LINEAGE && *user_version == database::RELEASE_SCHEMA_VERSION) {
      return std::nullopt;
    }
    auto proven = database::read_schema_lineage(connection);
    if (!proven) return std::unexpected(std::move(proven.error().message));
    if (auto verified = verify_pre_upgrade_library(connection); !verified) return std::unexpected(verified.error());
    return LibraryUpgradePlan{
        .source_lineage = std::move(proven->lineage),
        .target_lineage = std::string(database::RELEASE_LINEAGE),
        .source_version = proven->version,
        .target_version = database::RELEASE_SCHEMA_VERSION,
    };
  }

  auto objects = sqlite::query_single_value(connection, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'",
                                            &sqlite::Statement::read_int64);
  if (!objects) return sql_failure(objects.error());
  if (*objects > 0) {
    return std::unexpected(fmt::format("{}: This library requires explicit pre-public recovery. No upgrade was attempted.",
                                       kPrePublicMarker));
  }
  if (*user_version != 0) return std::unexpected("An empty library has an unsupported schema version.");
  return std::nullopt;
}

}  // namespace

std::expected<std::optional<LibraryUpgradePlan>, std::string> admit_library_read_only(
    const std::filesystem::path& database_path) {
  Journals journals;
  for (auto [suffix, found] : {std::pair{"-wal", &journals.wal}, std::pair{"-shm", &journals.shm},
                               std::pair{"-journal", &journals.rollback}}) {
    std::filesystem::path journal = database_path;
    journal += suffix;
    auto kind = inspect_without_following(journal);
    if (!kind) return std::unexpected("Could not inspect library journals: " + kind.error());
    if (*kind == FileKind::Other) return std::unexpected("Library journals must be regular files, not symbolic links.");
    *found = *kind == FileKind::Regular;
  }
  const bool journal_exists = journals.any();
  auto kind = inspect_without_following(database_path);
  if (!kind) return std::unexpected("Could not inspect the library: " + kind.error());
  if (*kind == FileKind::Missing) {
    if (journal_exists) {
      return std::unexpected("The library database is missing but its journal exists. Preserve the recovery files.");
    }
    return std::nullopt;
  }
  if (*kind == FileKind::Other) return std::unexpected("A library database must be a regular file, not a symbolic link.");

  auto connection = open_for_inspection(database_path, journals);
  if (!connection) return std::unexpected("Could not inspect the library read-only: " + connection.error());
  // The connection closes when this scope ends, before the caller sees the answer.
  return classify(*connection);
}

std::expected<void, std::string> verify_pre_upgrade_library(sqlite::Connection& connection) {
  auto integrity = sqlite::query_single_value(connection, "PRAGMA integrity_check", &sqlite::Statement::read_text);
  if (!integrity) return std::unexpected("Could not verify the pre-upgrade library: " + integrity.error().display_text());
  if (*integrity != "ok") return std::unexpected("The pre-upgrade library failed SQLite integrity validation.");
  auto statement = connection.prepare("SELECT 1 FROM pragma_foreign_key_check LIMIT 1");
  if (!statement) {
    return std::unexpected("Could not verify the pre-upgrade relationships: " + statement.error().display_text());
  }
  auto row = statement->step();
  if (!row) return std::unexpected("Could not verify the pre-upgrade relationships: " + row.error().display_text());
  if (*row) return std::unexpected("The pre-upgrade library contains an invalid relationship.");
  return {};
}

std::expected<void, std::string> record_release_library_build(const std::filesystem::path& app_data_dir,
                                                               std::string_view application_identifier,
                                                               const UpgradeRegistry& upgrades) {
  return upgrades.write_library_build_record(app_data_dir, application_identifier, database::RELEASE_LINEAGE,
                                             database::RELEASE_SCHEMA_VERSION);
}

}  // namespace tamrel
