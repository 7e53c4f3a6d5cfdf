#include "document_ingestion/support/extraction_progress.h"

#include <fmt/core.h>

#include "document_ingestion/persistence/sql_rows.h"
#include "platform/wall_clock.h"

namespace tamrel::document_ingestion {
namespace {

template <class... Values>
Result<void> guarded_update(const database::Database& database, std::string_view sql, std::string_view document_id,
                            std::uint64_t completed, std::uint64_t total, std::string_view changed_message,
                            const Values&... values) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    constexpr std::string_view event = "canonical_document_progress_failed";
    const std::string context = fmt::format("document={} completed={} total={}", document_id, completed, total);
    auto statement = prepare_row(connection, sql, event, context);
    if (!statement) return std::unexpected(statement.error());
    auto changed = execute_row(*statement, event, context, document_id, clamp_to_int64(completed),
                               clamp_to_int64(total), values...);
    if (!changed) return std::unexpected(changed.error());
    if (*changed != 1) return std::unexpected(CommandError("document_changed", std::string(changed_message)));
    return {};
  });
}

}  // namespace

Result<void> record_extraction_progress(const database::Database& database, std::string_view document_id,
                                        std::uint64_t completed, std::uint64_t total) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(now.error());
  return guarded_update(database,
                        "UPDATE documents SET page_count = ?3, source_unit_count = ?3, extracted_page_count = ?2, "
                        "extracted_source_unit_count = ?2, updated_at = ?4 "
                        "WHERE id = ?1 AND lifecycle_state = 'processing'",
                        document_id, completed, total,
                        "The document changed while extraction progress was being recorded.", *now);
}

Result<void> record_rendering_progress(const database::Database& database, std::string_view document_id,
                                       std::uint64_t completed, std::uint64_t total) {
  return guarded_update(database,
                        "UPDATE documents SET source_unit_count = ?3, extracted_source_unit_count = ?3, "
                        "visualized_source_unit_count = ?2 WHERE id = ?1 AND lifecycle_state = 'processing'",
                        document_id, completed, total,
                        "The document changed while rendering progress was being recorded.");
}

}  // namespace tamrel::document_ingestion
