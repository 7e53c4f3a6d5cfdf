#include "decks/deck_reads.h"

#include <vector>

#include "decks/deck_errors.h"
#include "decks/row_reader.h"

namespace tamrel {
namespace {

// The first column of every row of `sql` as text.
Result<std::vector<std::string>> read_texts(sqlite::Connection& connection, std::string_view sql,
                                            std::string_view value) {
  auto statement = connection.prepare(sql);
  if (!statement) return sqlite_failure(statement.error());
  if (auto bound = statement->bind_all(value); !bound) return sqlite_failure(bound.error());
  std::vector<std::string> texts;
  while (true) {
    auto row = statement->step();
    if (!row) return sqlite_failure(row.error());
    if (!*row) break;
    auto text = statement->read_text(0);
    if (!text) return sqlite_failure(text.error());
    texts.push_back(std::move(*text));
  }
  return texts;
}

Result<std::optional<std::string>> first_text(sqlite::Connection& connection, std::string_view sql,
                                              std::string_view value) {
  auto texts = read_texts(connection, sql, value);
  if (!texts) return std::unexpected(std::move(texts.error()));
  if (texts->empty()) return std::optional<std::string>();
  return std::optional(std::move(texts->front()));
}

}  // namespace

Result<std::optional<std::string>> locked_read_deck_name(const database::Database& database, std::string_view deck_id) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return first_text(connection, "SELECT name FROM decks WHERE id = ?1 AND deleted_at IS NULL AND archived_at IS NULL",
                      deck_id);
  });
}

Result<void> resolve_generated_deck_by_name(const database::Database& database, std::string_view deck_name,
                                            std::string_view expected_deck_id) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto ids = read_texts(connection,
                          "SELECT id FROM decks WHERE name = ?1 AND deleted_at IS NULL AND archived_at IS NULL "
                          "ORDER BY created_at, id",
                          deck_name);
    if (!ids) return std::unexpected(std::move(ids.error()));
    if (ids->empty()) return std::unexpected(deck_errors::generated_deck_missing());
    if (ids->size() == 1 && ids->front() == expected_deck_id) return {};
    return std::unexpected(deck_errors::generated_deck_name_ambiguous());
  });
}

Result<std::optional<std::string>> find_undeleted_deck(sqlite::Connection& connection,
                                                       const std::optional<std::string>& deck_id) {
  if (!deck_id) return std::optional<std::string>();
  return first_text(connection, "SELECT id FROM decks WHERE id = ?1 AND deleted_at IS NULL", *deck_id);
}

Result<bool> subject_has_study_cards(sqlite::Connection& connection, std::string_view subject_id) {
  auto statement = connection.prepare(
      "SELECT EXISTS (SELECT 1 FROM decks d JOIN cards c ON c.deck_id = d.id JOIN notes n ON n.id = c.note_id "
      "WHERE d.subject_id = ?1 AND d.deleted_at IS NULL AND d.archived_at IS NULL "
      "AND c.deleted_at IS NULL AND n.deleted_at IS NULL)");
  if (!statement) return sqlite_failure(statement.error());
  if (auto bound = statement->bind_all(subject_id); !bound) return sqlite_failure(bound.error());
  if (auto row = statement->step_required_row(); !row) return sqlite_failure(row.error());
  auto exists = statement->read_bool(0);
  if (!exists) return sqlite_failure(exists.error());
  return *exists;
}

}  // namespace tamrel
