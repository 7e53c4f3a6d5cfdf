#include "asset_lifecycle/image_drafts.h"

#include <filesystem>
#include <system_error>

#include "asset_lifecycle/asset_errors.h"
#include "asset_lifecycle/asset_ledger.h"
#include "asset_lifecycle/ledger_sql.h"

namespace tamrel::asset_lifecycle {
namespace {

struct ImageState {
  std::string lifecycle_state;
  std::optional<std::string> draft_id;
  std::optional<std::string> staged_relative_path;
  std::string relative_path;
  bool deleted = false;
};

Result<std::optional<ImageState>> read_image_state(sqlite::Connection& connection, std::string_view asset_id) {
  const ledger_sql::SqlText sql =
      "SELECT lifecycle_state, draft_id, staged_relative_path, relative_path, deleted_at IS NOT NULL "
      "FROM assets WHERE id = ?1";
  auto statement = ledger_sql::prepare_bound(connection, sql, asset_id);
  if (!statement) return std::unexpected(std::move(statement.error()));
  auto row = ledger_sql::mapped(statement->step(), sql.location);
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::nullopt;
  ImageState image;
  if (auto read = ledger_sql::read_row(*statement, sql.location, image.lifecycle_state, image.draft_id,
                                       image.staged_relative_path, image.relative_path, image.deleted);
      !read) {
    return std::unexpected(std::move(read.error()));
  }
  return image;
}

bool managed_file_present(const AppPaths& paths, std::string_view asset_id, std::string_view column,
                          std::string_view relative_path) {
  const auto file = managed_asset_file(paths, asset_id, column, relative_path);
  std::error_code error;
  return file && std::filesystem::is_regular_file(*file, error);
}

// The refusals by lifecycle state, in the order of the ledger's table of checks.
Result<void> check_one(const ImageState& image, const AppPaths& paths, std::string_view asset_id,
                       std::string_view image_draft_id) {
  const std::string& state = image.lifecycle_state;
  if (image.deleted) return std::unexpected(asset_errors::asset_not_found());
  if (state == "ready") {
    if (!managed_file_present(paths, asset_id, "relative_path", image.relative_path)) {
      return std::unexpected(asset_errors::asset_missing(asset_id));
    }
    return {};
  }
  if (state == "staged") {
    if (image.draft_id != image_draft_id) return std::unexpected(asset_errors::asset_draft_mismatch());
    if (!image.staged_relative_path) return std::unexpected(asset_errors::asset_stage_without_path());
    if (!managed_file_present(paths, asset_id, "staged_relative_path", *image.staged_relative_path)) {
      return std::unexpected(asset_errors::asset_stage_file_missing());
    }
    return {};
  }
  if (state == "missing") return std::unexpected(asset_errors::asset_missing(asset_id));
  if (state == "quarantined") return std::unexpected(asset_errors::asset_quarantined());
  return std::unexpected(asset_errors::asset_not_found());  // 'deleted'
}

Result<void> changed_any(Result<std::int64_t> changed) {
  if (!changed) return std::unexpected(std::move(changed.error()));
  return {};
}

}  // namespace

Result<void> create_editor_image_draft(sqlite::Connection& connection, std::string_view image_draft_id,
                                       std::string_view purpose, const std::optional<std::string>& owner_id,
                                       std::string_view editor_draft_id, std::int64_t now) {
  return changed_any(ledger_sql::execute(
      connection,
      "INSERT INTO asset_drafts (id, purpose, owner_id, created_at, updated_at, expires_at, retention_mode, "
      "editor_draft_id) VALUES (?1, ?2, ?3, ?4, ?4, ?5, 'persistent_editor', ?6)",
      image_draft_id, purpose, owner_id, now, kImageDraftNeverExpires, editor_draft_id));
}

Result<void> check_draft_assets(sqlite::Connection& connection, const AppPaths& paths,
                                const std::set<std::string>& asset_ids, std::string_view image_draft_id) {
  for (const std::string& asset_id : asset_ids) {
    auto image = read_image_state(connection, asset_id);
    if (!image) return std::unexpected(std::move(image.error()));
    if (!*image) return std::unexpected(asset_errors::asset_not_found());
    if (auto checked = check_one(**image, paths, asset_id, image_draft_id); !checked) return checked;
  }
  return {};
}

Result<std::int64_t> count_staged_draft_assets(sqlite::Connection& connection, std::string_view image_draft_id) {
  return ledger_sql::single_value(
      connection,
      "SELECT COUNT(*) FROM assets WHERE draft_id = ?1 AND lifecycle_state = 'staged' AND deleted_at IS NULL",
      &sqlite::Statement::read_int64, image_draft_id);
}

Result<void> commit_image_draft(sqlite::Connection& connection, std::string_view image_draft_id, std::int64_t now) {
  return changed_any(ledger_sql::execute(
      connection,
      "UPDATE asset_drafts SET committed_at = COALESCE(committed_at, ?2), updated_at = ?2 "
      "WHERE id = ?1 AND canceled_at IS NULL",
      image_draft_id, now));
}

Result<void> cancel_image_draft(sqlite::Connection& connection, std::string_view image_draft_id, std::int64_t now) {
  return changed_any(ledger_sql::execute(
      connection,
      "UPDATE asset_drafts SET canceled_at = ?2, updated_at = ?2 "
      "WHERE id = ?1 AND committed_at IS NULL AND canceled_at IS NULL",
      image_draft_id, now));
}

Result<bool> image_draft_is_present(sqlite::Connection& connection, std::string_view image_draft_id) {
  return ledger_sql::single_value(connection,
                                  "SELECT EXISTS(SELECT 1 FROM asset_drafts WHERE id = ?1 AND canceled_at IS NULL)",
                                  &sqlite::Statement::read_bool, image_draft_id);
}

}  // namespace tamrel::asset_lifecycle
