#include "decks/deck_summary_projection.h"

#include <optional>

#include "decks/row_reader.h"
#include "decks/deck_errors.h"
#include "scheduler/due_card_predicate.h"
#include "scheduler/study_day.h"

namespace tamrel {
namespace {

Result<DeckSummaryDto> read_summary_row(const sqlite::Statement& row) {
  RowReader read(row);
  DeckSummaryDto summary;
  summary.id = read.text(0);
  summary.name = read.text(1);
  summary.description = read.text(2);
  summary.source_note_count = read.integer(3);
  summary.generated_card_count = read.integer(4);
  summary.studyable_due_count = read.integer(5);
  summary.archived_at = read.optional_integer(6);
  summary.created_at = read.integer(7);
  summary.updated_at = read.integer(8);
  summary.revision = read.integer(9);
  if (auto status = read.status(); !status) return std::unexpected(std::move(status.error()));
  return summary;
}

}  // namespace

// Every count leaves deleted notes out, so the note join leaves them out too: the same counts,
// and the join can walk the index of each deck's live notes instead of scanning every note.
std::string build_deck_summary_sql(bool one_deck) {
  std::string sql =
      "SELECT d.id, d.name, d.description,\n"
      "  COUNT(DISTINCT CASE WHEN n.deleted_at IS NULL THEN n.id END) AS source_note_count,\n"
      "  COUNT(DISTINCT CASE WHEN n.deleted_at IS NULL AND c.deleted_at IS NULL THEN c.id END) AS generated_card_count,\n"
      "  COALESCE(SUM(CASE WHEN ";
  sql += scheduler::due_card_predicate_sql("?1");
  sql +=
      " THEN 1 ELSE 0 END), 0) AS studyable_due_count,\n"
      "  d.archived_at, d.created_at, d.updated_at, d.revision\n"
      "FROM decks d\n"
      "LEFT JOIN notes n ON n.deck_id = d.id AND n.deleted_at IS NULL\n"
      "LEFT JOIN cards c ON c.note_id = n.id AND c.deck_id = d.id\n"
      "LEFT JOIN card_schedules s ON s.card_id = c.id\n"
      "WHERE d.deleted_at IS NULL";
  if (one_deck) sql += " AND d.id = ?2";
  sql +=
      "\nGROUP BY d.id, d.name, d.description, d.archived_at, d.created_at, d.updated_at, d.revision\n"
      "ORDER BY CASE WHEN d.archived_at IS NULL THEN 0 ELSE 1 END, d.sort_order, d.name COLLATE NOCASE, "
      "d.created_at";
  return sql;
}

Result<DeckSummaryDto> load_deck_summary(sqlite::Connection& connection, std::string_view deck_id) {
  auto day = scheduler::current_study_day(connection);
  if (!day) return std::unexpected(std::move(day.error()));
  auto statement = connection.prepare(build_deck_summary_sql(true));
  if (!statement) return sqlite_failure(statement.error());
  if (auto bound = statement->bind_all(day->now_ms, deck_id); !bound) return sqlite_failure(bound.error());
  auto row = statement->step();
  if (!row) return sqlite_failure(row.error());
  if (!*row) return std::unexpected(deck_errors::deck_not_found());
  return read_summary_row(*statement);
}

Result<std::vector<DeckSummaryDto>> list_deck_summaries(sqlite::Connection& connection, std::int64_t instant) {
  auto statement = connection.prepare(build_deck_summary_sql(false));
  if (!statement) return sqlite_failure(statement.error());
  if (auto bound = statement->bind_all(instant); !bound) return sqlite_failure(bound.error());
  std::vector<DeckSummaryDto> summaries;
  while (true) {
    auto row = statement->step();
    if (!row) return sqlite_failure(row.error());
    if (!*row) break;
    auto summary = read_summary_row(*statement);
    if (!summary) return std::unexpected(std::move(summary.error()));
    summaries.push_back(std::move(*summary));
  }
  return summaries;
}

}  // namespace tamrel
