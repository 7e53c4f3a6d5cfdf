#include "knowledge/active_source.h"

#include "database/sqlite_error_mapping.h"
#include "document_canonical/semantic_checks.h"
#include "logging/error_mapping.h"

namespace tamrel::knowledge {

std::expected<std::optional<SourceRecord>, ActiveSourceFailure> load_active_source_record(
    sqlite::Connection& connection, std::string_view source_id) {
  auto statement = connection.prepare("SELECT record_json FROM knowledge_sources WHERE id = ?1 AND active = 1");
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind_all(source_id); !bound) return std::unexpected(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::optional<SourceRecord>{};
  auto text = statement->read_text(0);
  if (!text) return std::unexpected(std::move(text.error()));
  auto record = json::decode_text<SourceRecord>(*text);
  if (!record) return std::unexpected(std::move(record.error()));
  if (auto valid = document_canonical::validate_semantic_source_evidence(to_canonical_source(*record)); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return std::optional<SourceRecord>(std::move(*record));
}

Result<std::optional<SourceRecord>> read_active_source_record(sqlite::Connection& connection,
                                                              std::string_view source_id) {
  auto loaded = load_active_source_record(connection, source_id);
  if (loaded) return std::move(*loaded);
  return std::unexpected(std::visit(
      [](const auto& failure) -> CommandError {
        using Failure = std::decay_t<decltype(failure)>;
        if constexpr (std::is_same_v<Failure, sqlite::SqliteError>) {
          return database::database_error(failure);
        } else if constexpr (std::is_same_v<Failure, json::JsonDecodeError>) {
          return json_error_to_app_error(failure);
        } else {
          return failure;
        }
      },
      loaded.error()));
}

}  // namespace tamrel::knowledge
