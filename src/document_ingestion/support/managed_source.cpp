#include "document_ingestion/support/managed_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "base/hash.h"
#include "document_ingestion/persistence/sql_rows.h"
#include "logging/error_mapping.h"

namespace tamrel::document_ingestion {
namespace {

constexpr std::size_t kSourceReadSize = 131'072;

struct StageEvents {
  std::string_view prepare;
  std::string_view query;
  std::string_view decode;
};

// Runs a per-document query inside the wrapper; `read_row` decodes one row into the list.
template <class Row, class ReadRow>
Result<std::vector<Row>> read_document_rows(const database::Database& database, std::string_view document_id,
                                            std::string_view sql, const StageEvents& events, ReadRow read_row) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<std::vector<Row>> {
    const std::string context = document_context(document_id);
    auto statement = connection.prepare(sql);
    if (!statement) return std::unexpected(database::map_sqlite_error(events.prepare, std::string_view(context), statement.error()));
    if (auto bound = statement->bind_all(document_id); !bound) {
      return std::unexpected(database::map_sqlite_error(events.query, std::string_view(context), bound.error()));
    }
    std::vector<Row> rows;
    for (;;) {
      auto has_row = statement->step();
      if (!has_row) return std::unexpected(database::map_sqlite_error(events.query, std::string_view(context), has_row.error()));
      if (!*has_row) return rows;
      auto row = read_row(*statement);
      if (!row) return std::unexpected(database::map_sqlite_error(events.decode, std::string_view(context), row.error()));
      rows.push_back(std::move(*row));
    }
  });
}

}  // namespace

Result<ManagedSourceHash> hash_managed_source(const std::filesystem::path& path) {
  struct stat metadata {};
  if (::stat(path.c_str(), &metadata) != 0) {
    return std::unexpected(map_file_error(std::error_code(errno, std::generic_category())));
  }
  if (metadata.st_size == 0) {
    return std::unexpected(CommandError("document_source_empty", "The managed source document is empty."));
  }
  FileDigestOptions options;
  options.read_size = kSourceReadSize;
  auto digest = sha256_file_digest(path, options);
  if (!digest) return std::unexpected(map_file_error(digest.error().error));
  return ManagedSourceHash{static_cast<std::int64_t>(metadata.st_size), std::move(digest->hex)};
}

Result<std::vector<DocumentSourceAsset>> list_document_source_assets(const database::Database& database,
                                                                     std::string_view document_id) {
  return read_document_rows<DocumentSourceAsset>(
      database, document_id,
      "SELECT asset_id, media_type, relative_path, byte_size, sha256 FROM document_source_assets "
      "WHERE document_id = ?1 ORDER BY COALESCE(source_unit_number, 0), asset_id",
      StageEvents{"document_source_assets_prepare_failed", "document_source_assets_query_failed",
                  "document_source_assets_decode_failed"},
      [](const sqlite::Statement& row) -> sqlite::SqliteResult<DocumentSourceAsset> {
        DocumentSourceAsset asset;
        for (auto [column, field] : {std::pair{0, &asset.asset_id}, std::pair{1, &asset.media_type},
                                     std::pair{2, &asset.relative_path}, std::pair{4, &asset.sha256}}) {
          auto text = row.read_text(column);
          if (!text) return std::unexpected(std::move(text.error()));
          *field = std::move(*text);
        }
        auto size = row.read_int64(3);
        if (!size) return std::unexpected(std::move(size.error()));
        asset.byte_size = *size;
        return asset;
      });
}

Result<std::vector<std::string>> list_document_unit_renders(const database::Database& database,
                                                            std::string_view document_id) {
  return read_document_rows<std::string>(
      database, document_id,
      "SELECT relative_path FROM document_source_assets WHERE document_id = ?1 AND role = 'unit_render' "
      "AND source_unit_number IS NOT NULL ORDER BY source_unit_number",
      StageEvents{"document_source_renders_prepare_failed", "document_source_renders_query_failed",
                  "document_source_renders_decode_failed"},
      [](const sqlite::Statement& row) { return row.read_text(0); });
}

}  // namespace tamrel::document_ingestion
