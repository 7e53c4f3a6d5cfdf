#include "document_ingestion/persistence/canonical_persistence.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "base/json/value.h"
#include "database/sqlite_error_mapping.h"
#include "document_canonical/canonical_validation.h"
#include "document_canonical/content_hashes.h"
#include "document_canonical/text_cleaning.h"
#include "document_ingestion/persistence/canonical_row_writer.h"
#include "document_ingestion/persistence/image_processing_receipt.h"
#include "document_ingestion/persistence/page_derivative_writer.h"
#include "document_ingestion/persistence/sql_rows.h"
#include "documents/image_sets/image_projection_write.h"
#include "knowledge/document_source_refresh.h"
#include "logging/diagnostic_event.h"

namespace tamrel::document_ingestion {
namespace {

using document_canonical::CanonicalAssetRole;
using document_canonical::CanonicalDocument;

constexpr std::size_t kTitleLimit = 1000;
constexpr std::size_t kOriginalFilenameLimit = 255;

#if TAMREL_DEVELOPMENT_BUILD
std::function<void(sqlite::Connection&)>& before_commit_hook() {
  static std::function<void(sqlite::Connection&)> hook;
  return hook;
}
#endif

Result<StoredDocumentSource> read_stored_source(sqlite::Connection& connection, std::string_view document_id) {
  constexpr std::string_view event = "canonical_source_metadata_read_failed";
  const std::string context = document_context(document_id);
  auto statement = prepare_row(connection,
                               "SELECT title, original_filename, source_media_type, byte_size, sha256, "
                               "source_relative_path FROM documents WHERE id = ?1",
                               event, context);
  if (!statement) return std::unexpected(statement.error());
  auto fail_with = [&](const sqlite::SqliteError& error) {
    return std::unexpected(database::map_sqlite_error(event, std::string_view(context), error));
  };
  if (auto bound = statement->bind_all(document_id); !bound) return fail_with(bound.error());
  auto has_row = statement->step();
  if (!has_row) return fail_with(has_row.error());
  if (!*has_row) return std::unexpected(CommandError("document_not_found", "That document is no longer in the library."));
  StoredDocumentSource source;
  for (auto [column, field] : std::array{std::pair{0, &source.title}, std::pair{1, &source.original_filename},
                                         std::pair{2, &source.media_type}, std::pair{4, &source.sha256},
                                         std::pair{5, &source.relative_path}}) {
    auto text = statement->read_text(column);
    if (!text) return fail_with(text.error());
    *field = std::move(*text);
  }
  auto size = statement->read_int64(3);
  if (!size) return fail_with(size.error());
  source.byte_size = *size;
  return source;
}

}  // namespace

Result<void> complete_canonical_record(CanonicalDocument& document, const StoredDocumentSource& source) {
  if (document.source_files.size() != 1) {
    return std::unexpected(CommandError("invalid_canonical_document",
                                        "A single-file document adapter must return exactly one immutable source file."));
  }
  auto& file = document.source_files.front();
  if (file.byte_size != source.byte_size || file.sha256 != source.sha256) {
    return std::unexpected(
        CommandError("document_source_changed",
                     "The managed source changed while Tamrel was extracting it. Import the document again."));
  }
  std::string title = document_canonical::clean_bounded_text(source.title, kTitleLimit);
  document.metadata.title = title.empty() ? std::nullopt : std::optional<std::string>(std::move(title));
  file.original_filename = document_canonical::clean_bounded_text(source.original_filename, kOriginalFilenameLimit);
  if (file.original_filename.empty()) {
    file.original_filename =
        "source." + std::string(document_canonical::document_format_extension(document.descriptor.source_format));
  }
  file.media_type = source.media_type;
  file.relative_path = source.relative_path;
  return {};
}

namespace {

void log_validated(std::string_view document_id, const CanonicalDocument& document) {
  const auto format = document.descriptor.source_format;
  json::Object fields;
  fields.insert_or_assign("document", json::Value(std::string(document_id)));
  fields.insert_or_assign("format", json::Value(std::string(document_canonical::document_format_name(format))));
  fields.insert_or_assign("formatLabel", json::Value(std::string(document_canonical::document_format_label(format))));
  fields.insert_or_assign("adapter", json::Value(document.adapter_backend));
  fields.insert_or_assign("sourceFiles", json::Value(static_cast<std::uint64_t>(document.source_files.size())));
  fields.insert_or_assign("sourceUnits", json::Value(static_cast<std::uint64_t>(document.units.size())));
  fields.insert_or_assign("blocks", json::Value(static_cast<std::uint64_t>(document.blocks.size())));
  fields.insert_or_assign("assets", json::Value(static_cast<std::uint64_t>(document.assets.size())));
  fields.insert_or_assign("semanticChunks", json::Value(static_cast<std::uint64_t>(document.semantic_chunks.size())));
  fields.insert_or_assign("fullTextSha256", json::Value(document_canonical::canonical_full_text_sha256(document)));
  emit_diagnostic_event(DiagnosticLevel::debug, "document.canonical", "canonical_document_validated",
                        "Validated a canonical document without logging source content.", json::Value(std::move(fields)));
}

Result<void> clear_tables(sqlite::Connection& connection, std::string_view document_id,
                          std::span<const std::string_view> tables, std::string_view event) {
  for (std::string_view table : tables) {
    const std::string context = document_context(document_id) + " table=" + std::string(table);
    auto statement =
        prepare_row(connection, "DELETE FROM " + std::string(table) + " WHERE document_id = ?1", event, context);
    if (!statement) return std::unexpected(statement.error());
    if (auto done = execute_row(*statement, event, context, document_id); !done) return std::unexpected(done.error());
  }
  return {};
}

std::uint64_t distinct_units(const CanonicalDocument& document, bool renders_only) {
  std::set<std::int64_t> units;
  for (const auto& asset : document.assets) {
    if (!asset.source_unit_number) continue;
    if (renders_only && asset.role != CanonicalAssetRole::UnitRender) continue;
    units.insert(*asset.source_unit_number);
  }
  return units.size();
}

Result<void> update_document(sqlite::Connection& connection, std::string_view document_id,
                             const CanonicalDocument& document, std::uint64_t rendered_pages, std::int64_t now) {
  constexpr std::string_view event = "document_ingestion_finalize_failed";
  const std::string context = document_context(document_id);
  auto statement = prepare_row(
      connection,
      "UPDATE documents SET page_count = ?2, source_unit_count = ?2, extracted_page_count = ?3, "
      "extracted_source_unit_count = ?3, rendered_page_count = ?4, source_format = ?5, source_unit_kind = ?6, "
      "extraction_backend = ?7, render_backend = ?8, extraction_mode = ?9, ocr_page_count = ?10, "
      "ocr_completed_page_count = ?10, ocr_mean_confidence = ?11, ocr_engine = ?12, semantic_element_count = ?13, "
      "semantic_chunk_count = ?14, canonical_schema_version = ?15, adapter_backend = ?16, source_file_count = ?17, "
      "visualized_source_unit_count = ?18, source_asset_count = ?19, scale_mode = 'standard', "
      "estimated_source_tokens = 0, outline_window_count = 0, outline_completed_window_count = 0, "
      "generation_window_count = 0, generation_completed_window_count = 0, outline_state = 'pending', "
      "safe_error_code = '', safe_error_message = '', updated_at = ?20, revision = revision + 1 "
      "WHERE id = ?1 AND lifecycle_state = 'processing'",
      event, context);
  if (!statement) return std::unexpected(statement.error());
  const auto& descriptor = document.descriptor;
  auto changed = execute_row(
      *statement, event, context, document_id, clamp_to_int64(descriptor.source_unit_count),
      clamp_to_int64(document.units.size()), clamp_to_int64(rendered_pages),
      document_canonical::document_format_name(descriptor.source_format),
      document_canonical::source_unit_kind_word(descriptor.source_unit_kind), document.extraction_backend,
      render_backend_text(document.render_backend), document.extraction_mode, clamp_to_int64(document.ocr_page_count),
      document.ocr_mean_confidence, document.ocr_engine.value_or(std::string()),
      clamp_to_int64(document.blocks.size()), clamp_to_int64(document.semantic_chunks.size()),
      clamp_to_int64(document.canonical_schema_version), document.adapter_backend,
      clamp_to_int64(document.source_files.size()), clamp_to_int64(distinct_units(document, false)),
      clamp_to_int64(document.assets.size()), now);
  if (!changed) return std::unexpected(changed.error());
  if (*changed != 1) return std::unexpected(document_changed_before_commit());
  return {};
}

Result<void> mark_document_ready(sqlite::Connection& connection, std::string_view document_id, std::int64_t now) {
  auto statement = connection.prepare(
      "UPDATE documents SET lifecycle_state = 'ready', processing_duration_ms = CASE WHEN processing_started_at IS NULL "
      "THEN NULL ELSE max(0, ?2 - processing_started_at) END WHERE id = ?1");
  if (!statement) return std::unexpected(database::database_error(statement.error()));
  if (auto bound = statement->bind_all(document_id, now); !bound) {
    return std::unexpected(database::database_error(bound.error()));
  }
  if (auto done = statement->execute(); !done) return std::unexpected(database::database_error(done.error()));
  return {};
}

Result<void> commit(sqlite::Connection& connection, std::string_view document_id) {
#if TAMREL_DEVELOPMENT_BUILD
  if (before_commit_hook()) before_commit_hook()(connection);
#endif
  if (auto committed = connection.exec_batch("COMMIT"); !committed) {
    return std::unexpected(
        database::map_sqlite_error("document_ingestion_commit_failed", document_context(document_id), committed.error()));
  }
  return {};
}

// Steps 2 to 17, after BEGIN IMMEDIATE.
Result<void> persist_in_transaction(sqlite::Connection& connection, std::string_view document_id,
                                    CanonicalDocument& document, const IngestionDerivatives& derivatives,
                                    DocumentFormat format, std::int64_t now, bool mark_ready) {
  auto source = read_stored_source(connection, document_id);
  if (!source) return std::unexpected(source.error());
  if (auto completed = complete_canonical_record(document, *source); !completed) return completed;
  if (auto valid = document_canonical::validate_canonical_document(document); !valid) return valid;
  log_validated(document_id, document);

  const auto* receipt = std::get_if<ImageReceipt>(&derivatives);
  const auto* pages = std::get_if<PageDerivatives>(&derivatives);
  if (receipt != nullptr) {
    if (auto same = check_receipt_document(*receipt, document_id); !same) return same;
    if (auto matches = check_image_processing_receipt(*receipt, document); !matches) return matches;
    if (auto marked = documents::image_sets::begin_image_projection_write(connection, *receipt); !marked) return marked;
  } else if (format == DocumentFormat::ImageBundle) {
    return std::unexpected(invalid_image_processing("Image ingestion requires its native processing receipt."));
  }

  if (auto cleared = clear_canonical_document_rows(connection, document_id); !cleared) return cleared;
  if (auto cleared = clear_document_derivatives(connection, document_id); !cleared) return cleared;
  if (pages != nullptr) {
    if (auto written = write_page_derivatives(connection, document_id, *pages, now); !written) return written;
  }
  if (auto written = write_canonical_document_rows(connection, document_id, document, now); !written) return written;
  if (receipt != nullptr) {
    if (auto stored = store_image_processing_receipt(connection, document_id, *receipt, document); !stored) return stored;
    if (auto refreshed = knowledge::refresh_document_sources(connection, document_id, now); !refreshed) return refreshed;
    if (auto ended = documents::image_sets::end_image_projection_write(connection, document_id); !ended) return ended;
  }

  const std::uint64_t rendered_pages = pages != nullptr ? distinct_units(document, true) : 0;
  if (auto updated = update_document(connection, document_id, document, rendered_pages, now); !updated) return updated;
  if (mark_ready) {
    if (auto ready = mark_document_ready(connection, document_id, now); !ready) return ready;
  }
  return commit(connection, document_id);
}

}  // namespace

CommandError document_changed_before_commit() {
  return {"document_changed", "The document changed before extracted derivatives could be committed."};
}

Result<void> clear_canonical_document_rows(sqlite::Connection& connection, std::string_view document_id) {
  static constexpr std::array<std::string_view, 5> tables{"document_semantic_chunk_sources", "document_source_assets",
                                                          "document_source_blocks", "document_source_units",
                                                          "document_source_files"};
  return clear_tables(connection, document_id, tables, "canonical_document_clear_failed");
}

Result<void> clear_document_derivatives(sqlite::Connection& connection, std::string_view document_id) {
  static constexpr std::array<std::string_view, 6> tables{
      "document_pages",       "document_semantic_elements",   "document_semantic_chunks",
      "document_outlines",    "document_outline_checkpoints", "document_generation_checkpoints"};
  return clear_tables(connection, document_id, tables, "document_ingestion_clear_derivatives_failed");
}

Result<void> persist_canonical_document(const database::Database& database, std::string_view document_id,
                                        CanonicalDocument document, const IngestionDerivatives& derivatives,
                                        DocumentFormat format, std::int64_t now, bool mark_ready) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    if (auto begun = connection.exec_batch("BEGIN IMMEDIATE"); !begun) {
      return std::unexpected(database::map_sqlite_error("document_ingestion_persist_begin_failed",
                                                        document_context(document_id), begun.error()));
    }
    auto outcome = persist_in_transaction(connection, document_id, document, derivatives, format, now, mark_ready);
    // A failed COMMIT can leave the transaction open; so does every earlier failure.
    if (connection.in_transaction()) (void)connection.exec_batch("ROLLBACK");
    return outcome;
  });
}

#if TAMREL_DEVELOPMENT_BUILD
void set_persistence_before_commit_hook(std::function<void(sqlite::Connection&)> hook) {
  before_commit_hook() = std::move(hook);
}
#endif

}  // namespace tamrel::document_ingestion
