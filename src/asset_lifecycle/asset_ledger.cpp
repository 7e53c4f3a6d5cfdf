#include "asset_lifecycle/asset_ledger.h"

#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "asset_lifecycle/ledger_sql.h"
#include "database/identifiers.h"
#include "document_canonical/field_checks.h"
#include "logging/diagnostic_event.h"

namespace tamrel::asset_lifecycle {
namespace {

// The counting statement over the owner tables the schema holds, or empty when it holds none.
Result<std::string> owner_count_sql(sqlite::Connection& connection) {
  std::string sql;
  for (std::string_view table : kAssetOwnerTables) {
    auto present = ledger_sql::single_value(
        connection, "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1)",
        &sqlite::Statement::read_bool, table);
    if (!present) return std::unexpected(std::move(present.error()));
    if (!*present) continue;
    sql += sql.empty() ? "SELECT " : " + ";
    // The names come from the constant list above, never from data.
    sql += fmt::format("(SELECT COUNT(*) FROM {} WHERE asset_id = ?1)", table);
  }
  return sql;
}

// Counts with a statement from owner_count_sql; an empty statement counts nothing.
Result<std::int64_t> count_with(sqlite::Connection& connection, const std::string& sql, std::string_view asset_id) {
  if (sql.empty()) return 0;
  return ledger_sql::single_value(connection, ledger_sql::SqlText(std::string_view(sql)), &sqlite::Statement::read_int64,
                                  asset_id);
}

struct DraftImage {
  std::string id;
  std::string relative_path;
  std::optional<std::string> staged_relative_path;
};

Result<std::vector<DraftImage>> images_of_draft(sqlite::Connection& connection, std::string_view image_draft_id) {
  const ledger_sql::SqlText sql =
      "SELECT id, relative_path, staged_relative_path FROM assets WHERE draft_id = ?1 ORDER BY created_at, id";
  auto statement = ledger_sql::prepare_bound(connection, sql, image_draft_id);
  if (!statement) return std::unexpected(std::move(statement.error()));
  std::vector<DraftImage> images;
  for (;;) {
    auto row = ledger_sql::mapped(statement->step(), sql.location);
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return images;
    DraftImage image;
    if (auto read = ledger_sql::read_row(*statement, sql.location, image.id, image.relative_path,
                                         image.staged_relative_path);
        !read) {
      return std::unexpected(std::move(read.error()));
    }
    images.push_back(std::move(image));
  }
}

bool entry_exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

// Adds the files of a released image: its staged file, and its active file when an entry exists
// there (a symbolic link is not followed). A row with any path that is not a managed relative
// path is damaged or hostile: each such path is logged and none of the row's files is touched.
void collect_released_files(const AppPaths& paths, const DraftImage& image,
                            std::vector<std::filesystem::path>& released) {
  std::optional<std::filesystem::path> staged;
  bool managed = true;
  if (image.staged_relative_path) {
    staged = managed_asset_file(paths, image.id, "staged_relative_path", *image.staged_relative_path);
    managed = staged.has_value();
  }
  const auto active = managed_asset_file(paths, image.id, "relative_path", image.relative_path);
  if (!managed || !active) return;
  if (staged) released.push_back(std::move(*staged));
  if (entry_exists(*active)) released.push_back(*active);
}

}  // namespace

Result<std::int64_t> count_asset_references(sqlite::Connection& connection, std::string_view asset_id) {
  auto sql = owner_count_sql(connection);
  if (!sql) return std::unexpected(std::move(sql.error()));
  return count_with(connection, *sql, asset_id);
}

std::optional<std::filesystem::path> managed_asset_file(const AppPaths& paths, std::string_view asset_id,
                                                        std::string_view column, std::string_view relative_path) {
  if (document_canonical::check_managed_relative_path(relative_path)) return paths.app_data_dir / relative_path;
  emit_diagnostic_event(DiagnosticLevel::error, "app", "managed_asset_path_refused",
                        "A path read from the asset ledger is not a managed relative path; its file is left alone.",
                        json::Object{{"assetId", asset_id}, {"column", column}});
  return std::nullopt;
}

Result<std::vector<std::filesystem::path>> mark_asset_deleted(sqlite::Connection& connection, const AppPaths& paths,
                                                              std::string_view image_draft_id,
                                                              const std::set<std::string>& keep, std::int64_t now,
                                                              std::string_view reason) {
  auto images = images_of_draft(connection, image_draft_id);
  if (!images) return std::unexpected(std::move(images.error()));
  auto count_sql = owner_count_sql(connection);
  if (!count_sql) return std::unexpected(std::move(count_sql.error()));

  std::vector<std::filesystem::path> released;
  for (const DraftImage& image : *images) {
    if (keep.contains(image.id)) continue;
    auto owners = count_with(connection, *count_sql, image.id);
    if (!owners) return std::unexpected(std::move(owners.error()));
    if (*owners > 0) continue;

    collect_released_files(paths, image, released);

    auto retired = ledger_sql::execute(
        connection,
        "UPDATE assets SET lifecycle_state = 'deleted', draft_id = NULL, deleted_at = COALESCE(deleted_at, ?2), "
        "updated_at = ?2, lifecycle_reason = ?3 WHERE id = ?1",
        image.id, now, reason);
    if (!retired) return std::unexpected(std::move(retired.error()));
    auto event_id = database::generate_random_id(connection);
    if (!event_id) return std::unexpected(std::move(event_id.error()));
    auto recorded = ledger_sql::execute(
        connection,
        "INSERT INTO asset_reconciliation_events (id, asset_id, action, from_path, to_path, detail, occurred_at) "
        "VALUES (?1, ?2, 'deleted', ?3, NULL, ?4, ?5)",
        *event_id, image.id, image.staged_relative_path, reason, now);
    if (!recorded) return std::unexpected(std::move(recorded.error()));
  }
  return released;
}

void remove_asset_files(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) {
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) continue;
    const int error = errno;
    log_app_error("asset_cleanup_failed", fmt::format("path={} error={}", file.string(),
                                                      std::system_category().message(error)));
  }
}

}  // namespace tamrel::asset_lifecycle
