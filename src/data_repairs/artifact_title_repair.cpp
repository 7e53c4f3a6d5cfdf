#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/utf8.h"
#include "data_repairs/data_repairs.h"
#include "data_repairs/row_reading.h"
#include "platform/wall_clock.h"

namespace tamrel::data_repairs {
namespace {

struct ArtifactTitleRow {
  std::string document_id;
  std::string document_title;
  std::optional<std::string> applied_document_title;
  std::string source_title;
  std::string original_filename;
  std::string source_format;
  std::string current_title;
};

sqlite::SqliteResult<ArtifactTitleRow> read_artifact_title_row(const sqlite::Statement& statement) {
  ArtifactTitleRow row;
  auto document_id = statement.read_text(0);
  if (!document_id) return std::unexpected(std::move(document_id.error()));
  row.document_id = std::move(*document_id);
  auto document_title = statement.read_text(1);
  if (!document_title) return std::unexpected(std::move(document_title.error()));
  row.document_title = std::move(*document_title);
  auto applied = statement.read_optional_text(2);
  if (!applied) return std::unexpected(std::move(applied.error()));
  row.applied_document_title = std::move(*applied);
  for (auto [column, target] : std::array<std::pair<int, std::string*>, 4>{
           {{3, &row.source_title}, {4, &row.original_filename}, {5, &row.source_format}, {6, &row.current_title}}}) {
    auto text = statement.read_text(column);
    if (!text) return std::unexpected(std::move(text.error()));
    *target = std::move(*text);
  }
  return row;
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

std::string replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// True when the source title is one of the titles an import derives from the file name: the
// trimmed name, its stem (the name without an extension that matches the source format), or the
// stem with every "_", or else every "-", read as a space.
bool is_filename_derived(const ArtifactTitleRow& row) {
  const std::string_view name = utf8::trim_white_space(row.original_filename);
  const std::string extension = "." + ascii_lower(row.source_format);
  std::string_view stem = name;
  if (const std::string lowered = ascii_lower(name);
      lowered.size() >= extension.size() && lowered.ends_with(extension)) {
    stem = name.substr(0, name.size() - extension.size());
  }
  const std::array<std::string, 4> candidates{std::string(name), std::string(stem), replaced(std::string(stem), '_', ' '),
                                              replaced(std::string(stem), '-', ' ')};
  const std::string_view source_title = utf8::trim_white_space(row.source_title);
  return std::any_of(candidates.begin(), candidates.end(), [&](const std::string& candidate) {
    return equal_ignoring_ascii_case(source_title, utf8::trim_white_space(candidate));
  });
}

}  // namespace

RepairCount repair_document_artifact_user_edits(sqlite::Connection& connection) {
  auto rows = detail::read_all_rows(
      connection,
      "SELECT m.document_id, m.document_title, m.applied_document_title, s.source_title, s.original_filename, "
      "s.source_format, d.title FROM document_artifact_metadata m "
      "JOIN source_citation_snapshots s ON s.source_document_id = m.document_id "
      "JOIN documents d ON d.id = m.document_id ORDER BY m.document_id",
      {"Could not prepare document artifact user-edit repair: {}", "Could not read document artifact metadata rows: {}",
       "Could not decode document artifact metadata rows: {}"},
      read_artifact_title_row);
  if (!rows) return std::unexpected(std::move(rows.error()));
  // One clock reading for the whole repair.
  auto now = platform::platform_now_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));

  std::int64_t count = 0;
  for (const ArtifactTitleRow& row : *rows) {
    if (is_filename_derived(row)) continue;
    if (!row.applied_document_title || row.current_title != row.document_title ||
        *row.applied_document_title != row.document_title || row.source_title == row.document_title) {
      continue;
    }
    auto restored = [&]() -> sqlite::SqliteResult<std::int64_t> {
      auto update = connection.prepare(
          "UPDATE documents SET title = ?1, updated_at = MAX(updated_at, ?2), revision = revision + 1 "
          "WHERE id = ?3 AND title = ?4");
      if (!update) return std::unexpected(std::move(update.error()));
      if (auto bound = update->bind_all(row.source_title, *now, row.document_id, row.document_title); !bound) {
        return std::unexpected(std::move(bound.error()));
      }
      return update->execute();
    }();
    if (!restored) {
      return std::unexpected(fmt::format("Could not restore user-edited document title {}: {}", row.document_id,
                                         restored.error().display_text()));
    }
    if (*restored != 1) {
      return std::unexpected(
          fmt::format("Document artifact user-edit repair lost ownership of document {}.", row.document_id));
    }
    auto cleared = [&]() -> sqlite::SqliteResult<std::int64_t> {
      auto update = connection.prepare(
          "UPDATE document_artifact_metadata SET applied_document_title = NULL, updated_at = MAX(updated_at, ?1) "
          "WHERE document_id = ?2 AND applied_document_title = ?3");
      if (!update) return std::unexpected(std::move(update.error()));
      if (auto bound = update->bind_all(*now, row.document_id, row.document_title); !bound) {
        return std::unexpected(std::move(bound.error()));
      }
      return update->execute();
    }();
    if (!cleared) {
      return std::unexpected(fmt::format("Could not clear generated document-title ownership {}: {}", row.document_id,
                                         cleared.error().display_text()));
    }
    count = saturating_increment(count);
  }
  return count;
}

}  // namespace tamrel::data_repairs
