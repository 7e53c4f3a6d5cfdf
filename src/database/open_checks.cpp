#include "database/open_checks.h"

#include <fmt/format.h>

#include <optional>
#include <span>
#include <utility>

namespace tamrel::database {
namespace {

constexpr std::string_view kKnowledgeRefusal =
    "Stored knowledge or coverage has unsupported or corrupt content. The database was not modified.";
constexpr std::string_view kEvidenceRefusal = "Stored canonical evidence is unsupported, corrupt, or inconsistent.";
constexpr std::string_view kImageSetRefusal = "Image-set source ownership is inconsistent.";
constexpr std::string_view kExtractionCacheRefusal = "Retained image extraction has no source owner.";
constexpr std::string_view kImageProcessingRefusal = "An incomplete native image transaction cannot be admitted.";
constexpr std::int64_t kFirstSchemaWithQuestionAttempts = 15;

std::size_t slot_index(OpenCheckSlot slot) { return static_cast<std::size_t>(slot); }

std::unexpected<std::string> refuse(std::string_view sentence) { return std::unexpected(std::string(sentence)); }

// The first value of `sql` (one text column) from a table that may be missing: none when the table
// does not exist or holds no matching row. `sql` names only tables of this file's constant lists.
std::expected<std::optional<std::string>, std::string> first_value_if_table_exists(sqlite::Connection& connection,
                                                                                    std::string_view table,
                                                                                    std::string_view sql) {
  auto exists = sqlite::query_single_value(
      connection, "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1)",
      &sqlite::Statement::read_bool, table);
  if (!exists) return std::unexpected(exists.error().display_text());
  if (!*exists) return std::nullopt;
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error().display_text());
  auto has_row = statement->step();
  if (!has_row) return std::unexpected(has_row.error().display_text());
  if (!*has_row) return std::nullopt;
  // The first column is read as text where it names a row; other statements select a constant.
  auto value = statement->read_text(0);
  if (!value) return std::unexpected(value.error().display_text());
  return std::optional<std::string>(std::move(*value));
}

// Passes while every table in `tables` is missing or empty; refuses with `sentence` otherwise.
OpenCheckOutcome refuse_when_any_row(sqlite::Connection& connection, std::span<const std::string_view> tables,
                                     std::string_view sentence) {
  for (const std::string_view table : tables) {
    auto row = first_value_if_table_exists(connection, table, fmt::format("SELECT 'row' FROM \"{}\" LIMIT 1", table));
    if (!row) return std::unexpected(std::move(row.error()));
    if (*row) return refuse(sentence);
  }
  return {};
}

OpenCheckOutcome question_placeholder(sqlite::Connection& connection, std::int64_t public_schema_version) {
  auto note = first_value_if_table_exists(connection, "notes", "SELECT id FROM notes LIMIT 1");
  if (!note) return std::unexpected(std::move(note.error()));
  if (*note) return std::unexpected(fmt::format("Note {} has unsupported or corrupt stored content. The database was not modified.", **note));
  if (public_schema_version < kFirstSchemaWithQuestionAttempts) return {};
  auto attempt = first_value_if_table_exists(connection, "question_attempts",
                                             "SELECT instance_id FROM question_attempts LIMIT 1");
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  if (*attempt) {
    return std::unexpected(fmt::format(
        "Attempt {} has unsupported or corrupt stored content. The database was not modified.", **attempt));
  }
  return {};
}

OpenCheckOutcome image_set_placeholder(sqlite::Connection& connection) {
  constexpr std::array<std::string_view, 3> tables{"document_image_sets", "document_image_members",
                                                   "document_image_imports"};
  if (auto outcome = refuse_when_any_row(connection, tables, kImageSetRefusal); !outcome) return outcome;
  auto image_document = first_value_if_table_exists(
      connection, "documents", "SELECT id FROM documents WHERE source_format = 'image_bundle' LIMIT 1");
  if (!image_document) return std::unexpected(std::move(image_document.error()));
  if (*image_document) return refuse(kImageSetRefusal);
  return {};
}

}  // namespace

OpenCheck keep_message(std::function<Result<void>(sqlite::Connection&)> check) {
  return [check = std::move(check)](sqlite::Connection& connection, std::int64_t) -> OpenCheckOutcome {
    if (auto outcome = check(connection); !outcome) return std::unexpected(std::move(outcome.error().message));
    return {};
  };
}

OpenCheckRegistry::OpenCheckRegistry() = default;

void OpenCheckRegistry::fill(OpenCheckSlot slot, OpenCheck check) { checks_[slot_index(slot)] = std::move(check); }

void OpenCheckRegistry::clear(OpenCheckSlot slot) { checks_[slot_index(slot)] = nullptr; }

OpenCheckOutcome OpenCheckRegistry::run(OpenCheckSlot slot, sqlite::Connection& connection,
                                        std::int64_t public_schema_version) const {
  const OpenCheck& check = checks_[slot_index(slot)];
  if (!check) return run_open_check_placeholder(slot, connection, public_schema_version);
  return check(connection, public_schema_version);
}

OpenCheckRegistry& library_open_checks() {
  static OpenCheckRegistry registry;
  return registry;
}

OpenCheckOutcome run_open_check_placeholder(OpenCheckSlot slot, sqlite::Connection& connection,
                                            std::int64_t public_schema_version) {
  switch (slot) {
    case OpenCheckSlot::questions:
      return question_placeholder(connection, public_schema_version);
    case OpenCheckSlot::knowledge: {
      constexpr std::array<std::string_view, 2> tables{"knowledge_units", "knowledge_analysis_windows"};
      return refuse_when_any_row(connection, tables, kKnowledgeRefusal);
    }
    case OpenCheckSlot::canonical_evidence: {
      constexpr std::array<std::string_view, 3> tables{"document_evidence_payloads", "document_evidence_occurrences",
                                                       "document_evidence_links"};
      return refuse_when_any_row(connection, tables, kEvidenceRefusal);
    }
    case OpenCheckSlot::image_set_ownership:
      return image_set_placeholder(connection);
    case OpenCheckSlot::image_extraction_cache: {
      constexpr std::array<std::string_view, 2> tables{"document_image_extractions",
                                                       "document_image_extraction_owners"};
      return refuse_when_any_row(connection, tables, kExtractionCacheRefusal);
    }
    case OpenCheckSlot::image_processing_integrity: {
      constexpr std::array<std::string_view, 6> tables{
          "document_image_settings",     "document_image_overrides",      "document_image_receipts",
          "document_image_chunk_keys",   "document_image_edit_receipts",  "document_image_projection_writes"};
      return refuse_when_any_row(connection, tables, kImageProcessingRefusal);
    }
  }
  return refuse(kEvidenceRefusal);
}

OpenCheckOutcome check_library_entry_content(sqlite::Connection& connection, const OpenCheckRegistry& checks) {
  constexpr std::int64_t kReleasePublicSchemaVersion = 30;
  for (const OpenCheckSlot slot : open_check_order) {
    if (auto outcome = checks.run(slot, connection, kReleasePublicSchemaVersion); !outcome) return outcome;
  }
  return {};
}

}  // namespace tamrel::database
