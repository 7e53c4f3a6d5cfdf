#include "documents/document_repository.h"

#include <algorithm>

#include "database/sqlite_error_mapping.h"

namespace tamrel {
namespace {

// The 37 row columns; the record query appends the source path.
constexpr std::string_view kRowColumns =
    "id, title, original_filename, byte_size, sha256, lifecycle_state, page_count, extracted_page_count, "
    "rendered_page_count, extraction_mode, ocr_page_count, ocr_completed_page_count, ocr_mean_confidence, ocr_engine, "
    "scale_mode, estimated_source_tokens, outline_window_count, outline_completed_window_count, "
    "generation_window_count, generation_completed_window_count, generated_note_count, generated_card_count, "
    "(SELECT deck.id FROM decks deck WHERE deck.id = documents.generated_deck_id AND deck.deleted_at IS NULL), "
    "safe_error_code, safe_error_message, created_at, updated_at, completed_at, archived_at, revision, "
    "processing_duration_ms, api_token_count, api_token_usage_complete, source_format, source_unit_kind, "
    "source_unit_count, "
    "(SELECT COALESCE(SUM(analysis.rejected_count), 0) FROM knowledge_analysis_windows analysis "
    "WHERE analysis.document_id = documents.id AND analysis.state = 'partial' AND EXISTS ("
    "SELECT 1 FROM knowledge_analysis_sources covered JOIN knowledge_sources source ON source.id = covered.source_id "
    "WHERE covered.window_id = analysis.id AND source.active = 1 AND source.content_hash = covered.source_hash "
    "AND source.extraction_contract = analysis.contract))";

// Reads the columns in order; the first failure names its column.
class RowReader {
 public:
  explicit RowReader(const sqlite::Statement& statement) : statement_(statement) {}

  template <class T>
  void read(T& out) {
    if (failure_) return;
    const int column = next_++;
    if constexpr (std::is_same_v<T, std::string>) {
      take(statement_.read_text(column), out);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
      take(statement_.read_optional_text(column), out);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
      take(statement_.read_int64(column), out);
    } else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) {
      take(statement_.read_optional_int64(column), out);
    } else if constexpr (std::is_same_v<T, std::optional<double>>) {
      take(statement_.read_optional_double(column), out);
    } else {
      static_assert(std::is_same_v<T, bool>);
      take(statement_.read_bool(column), out);
    }
  }

  sqlite::SqliteResult<void> result() const {
    if (failure_) return std::unexpected(*failure_);
    return {};
  }

 private:
  template <class R, class T>
  void take(R value, T& out) {
    if (!value) {
      failure_ = std::move(value.error());
    } else {
      out = std::move(*value);
    }
  }

  const sqlite::Statement& statement_;
  int next_ = 0;
  std::optional<sqlite::SqliteError> failure_;
};

sqlite::SqliteResult<DocumentRow> decode_row(RowReader& reader) {
  DocumentRow row;
  reader.read(row.id);
  reader.read(row.title);
  reader.read(row.original_filename);
  reader.read(row.byte_size);
  reader.read(row.sha256);
  reader.read(row.lifecycle_state);
  reader.read(row.page_count);
  reader.read(row.extracted_page_count);
  reader.read(row.rendered_page_count);
  reader.read(row.extraction_mode);
  reader.read(row.ocr_page_count);
  reader.read(row.ocr_completed_page_count);
  reader.read(row.ocr_mean_confidence);
  reader.read(row.ocr_engine);
  reader.read(row.scale_mode);
  reader.read(row.estimated_source_tokens);
  reader.read(row.outline_window_count);
  reader.read(row.outline_completed_window_count);
  reader.read(row.generation_window_count);
  reader.read(row.generation_completed_window_count);
  reader.read(row.generated_note_count);
  reader.read(row.generated_card_count);
  reader.read(row.generated_deck_id);
  reader.read(row.safe_error_code);
  reader.read(row.safe_error_message);
  reader.read(row.created_at);
  reader.read(row.updated_at);
  reader.read(row.completed_at);
  reader.read(row.archived_at);
  reader.read(row.revision);
  reader.read(row.processing_duration_ms);
  reader.read(row.api_token_count);
  reader.read(row.api_token_usage_complete);
  reader.read(row.source_format);
  reader.read(row.source_unit_kind);
  reader.read(row.source_unit_count);
  reader.read(row.rejected_evidence_count);
  if (auto decoded = reader.result(); !decoded) return std::unexpected(decoded.error());
  return row;
}

sqlite::SqliteResult<bool> exists_query(sqlite::Connection& connection, std::string_view sql,
                                        std::string_view document_id) {
  auto exists = sqlite::query_single_value(connection, sql, &sqlite::Statement::read_bool, document_id);
  if (!exists) return std::unexpected(std::move(exists.error()));
  return *exists;
}

}  // namespace

sqlite::SqliteResult<std::optional<DocumentRowWithSourcePath>> read_document_row_with_source_path(
    sqlite::Connection& connection, std::string_view document_id) {
  auto statement = connection.prepare("SELECT " + std::string(kRowColumns) +
                                      ", source_relative_path FROM documents WHERE id = ?1");
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind_all(document_id); !bound) return std::unexpected(std::move(bound.error()));
  auto has_row = statement->step();
  if (!has_row) return std::unexpected(std::move(has_row.error()));
  if (!*has_row) return std::optional<DocumentRowWithSourcePath>{};
  RowReader reader(*statement);
  auto row = decode_row(reader);
  if (!row) return std::unexpected(std::move(row.error()));
  DocumentRowWithSourcePath record{std::move(*row), {}};
  reader.read(record.source_relative_path);
  if (auto decoded = reader.result(); !decoded) return std::unexpected(decoded.error());
  return std::optional<DocumentRowWithSourcePath>(std::move(record));
}

sqlite::SqliteResult<std::vector<DocumentRow>> read_document_rows(sqlite::Connection& connection, std::int64_t limit) {
  auto statement = connection.prepare("SELECT " + std::string(kRowColumns) +
                                      " FROM documents ORDER BY updated_at DESC, id ASC LIMIT ?1");
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind_all(limit); !bound) return std::unexpected(std::move(bound.error()));
  std::vector<DocumentRow> rows;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return std::unexpected(std::move(has_row.error()));
    if (!*has_row) return rows;
    RowReader reader(*statement);
    auto row = decode_row(reader);
    if (!row) return std::unexpected(std::move(row.error()));
    rows.push_back(std::move(*row));
  }
}

sqlite::SqliteResult<bool> document_exists(sqlite::Connection& connection, std::string_view document_id) {
  return exists_query(connection, "SELECT EXISTS(SELECT 1 FROM documents WHERE id = ?1)", document_id);
}

sqlite::SqliteResult<bool> document_has_active_study_guide(sqlite::Connection& connection,
                                                           std::string_view document_id) {
  return exists_query(connection,
                      "SELECT EXISTS(SELECT 1 FROM document_study_guides WHERE document_id = ?1 AND state = 'active')",
                      document_id);
}

sqlite::SqliteResult<bool> document_has_live_deck(sqlite::Connection& connection, std::string_view document_id) {
  return exists_query(connection,
                      "SELECT EXISTS(SELECT 1 FROM document_decks link JOIN decks deck ON deck.id = link.deck_id "
                      "WHERE link.document_id = ?1 AND deck.deleted_at IS NULL) OR EXISTS(SELECT 1 FROM documents "
                      "document JOIN decks deck ON deck.id = document.generated_deck_id WHERE document.id = ?1 AND "
                      "deck.deleted_at IS NULL)",
                      document_id);
}

Result<bool> document_exists(const database::Database& database, std::string_view document_id) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<bool> {
    auto exists = document_exists(connection, document_id);
    if (!exists) return std::unexpected(database::database_error(exists.error()));
    return *exists;
  });
}

std::vector<std::string> select_evenly_spaced_distinct(std::vector<std::string> values, std::size_t wanted) {
  if (wanted == 0) return {};
  std::stable_sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  const std::size_t count = values.size();
  if (wanted >= count) return values;
  if (wanted == 1) return {values[count / 2]};
  std::vector<std::string> picks;
  picks.reserve(wanted);
  for (std::size_t j = 0; j < wanted; ++j) picks.push_back(values[j * (count - 1) / (wanted - 1)]);
  return picks;
}

}  // namespace tamrel
