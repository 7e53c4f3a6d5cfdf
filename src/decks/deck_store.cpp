#include "decks/deck_store.h"

#include <limits>

#include "base/utf8.h"
#include "database/identifiers.h"
#include "database/immediate_transaction.h"
#include "decks/deck_errors.h"
#include "decks/deck_summary_projection.h"
#include "decks/row_reader.h"
#include "platform/wall_clock.h"
#include "scheduler/study_day.h"

namespace tamrel {
namespace {

constexpr std::string_view kDeckLabel = "deck";

// The search-index rows of a restored deck: one per live note, with its tag names.
constexpr std::string_view kRebuildDeckSearchRows =
    "INSERT OR REPLACE INTO card_search_fts (rowid, note_id, deck_id, question, answer, tags)\n"
    "SELECT n.rowid, n.id, n.deck_id, n.front_text, n.back_text,\n"
    "  COALESCE((SELECT group_concat(t.name, ' ') FROM note_tags nt JOIN tags t ON t.id = nt.tag_id\n"
    "            WHERE nt.note_id = n.id), '')\n"
    "FROM notes n WHERE n.deck_id = ?1 AND n.deleted_at IS NULL";

// The next position after every live deck, with the sum checked instead of letting SQLite turn
// an overflowing integer into a REAL that the STRICT column then refuses.
Result<std::int64_t> next_deck_position(sqlite::Connection& connection) {
  auto statement = connection.prepare("SELECT MAX(sort_order) FROM decks WHERE deleted_at IS NULL");
  if (!statement) return sqlite_failure(statement.error());
  if (auto row = statement->step_required_row(); !row) return sqlite_failure(row.error());
  auto largest = statement->read_optional_int64(0);
  if (!largest) return sqlite_failure(largest.error());
  if (!*largest) return 0;
  if (**largest == std::numeric_limits<std::int64_t>::max()) return std::unexpected(deck_errors::library_order_too_large());
  return **largest + 1;
}

template <class T>
Result<T> with_deck_connection(const database::Database& database, auto&& body) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<T> {
    return body(connection);
  });
}

}  // namespace

Result<std::string> validate_deck_name(std::string_view name) {
  const std::string_view trimmed = utf8::trim_white_space(name);
  const std::size_t length = utf8::count_scalars(trimmed);
  if (length == 0) return std::unexpected(deck_errors::deck_name_empty());
  if (length > deck_errors::kMaximumDeckNameLength) return std::unexpected(deck_errors::deck_name_too_long());
  return std::string(trimmed);
}

Result<std::string> validate_deck_description(std::string_view description) {
  const std::string_view trimmed = utf8::trim_white_space(description);
  if (utf8::count_scalars(trimmed) > deck_errors::kMaximumDeckDescriptionLength) {
    return std::unexpected(deck_errors::deck_description_too_long());
  }
  return std::string(trimmed);
}

Result<DeckSummaryDto> insert_deck_row(sqlite::Connection& connection, std::string_view name,
                                       const std::optional<std::string>& description, std::int64_t now) {
  auto checked_name = validate_deck_name(name);
  if (!checked_name) return std::unexpected(std::move(checked_name.error()));
  auto checked_description = validate_deck_description(description.value_or(""));
  if (!checked_description) return std::unexpected(std::move(checked_description.error()));
  auto id = database::generate_random_id(connection);
  if (!id) return std::unexpected(std::move(id.error()));
  auto position = next_deck_position(connection);
  if (!position) return std::unexpected(std::move(position.error()));
  auto inserted = execute_sql(connection,
                      "INSERT INTO decks (id, name, description, sort_order, created_at, updated_at, revision) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?5, 1)",
                      *id, *checked_name, *checked_description, *position, now);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  DeckSummaryDto summary;
  summary.id = std::move(*id);
  summary.name = std::move(*checked_name);
  summary.description = std::move(*checked_description);
  summary.created_at = now;
  summary.updated_at = now;
  summary.revision = 1;
  return summary;
}

Result<DeckSummaryDto> create_deck(const database::Database& database, const CreateDeckInput& input) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  return with_deck_connection<DeckSummaryDto>(database, [&](sqlite::Connection& connection) -> Result<DeckSummaryDto> {
    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    auto summary = insert_deck_row(connection, input.name, input.description, *now);
    if (!summary) return summary;
    if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
    return summary;
  });
}

Result<DeckSummaryDto> get_deck(const database::Database& database, const std::string& deck_id) {
  if (auto valid = database::validate_identifier(deck_id, kDeckLabel); !valid) return std::unexpected(valid.error());
  return with_deck_connection<DeckSummaryDto>(
      database, [&](sqlite::Connection& connection) { return load_deck_summary(connection, deck_id); });
}

Result<std::vector<DeckSummaryDto>> list_decks(const database::Database& database) {
  return with_deck_connection<std::vector<DeckSummaryDto>>(
      database, [&](sqlite::Connection& connection) -> Result<std::vector<DeckSummaryDto>> {
        auto day = scheduler::current_study_day(connection);
        if (!day) return std::unexpected(std::move(day.error()));
        return list_deck_summaries(connection, day->now_ms);
      });
}

Result<DeckSummaryDto> update_deck(const database::Database& database, const UpdateDeckInput& input) {
  if (auto valid = database::validate_identifier(input.deck_id, kDeckLabel); !valid) {
    return std::unexpected(valid.error());
  }
  auto name = validate_deck_name(input.name);
  if (!name) return std::unexpected(std::move(name.error()));
  auto description = validate_deck_description(input.description.value_or(""));
  if (!description) return std::unexpected(std::move(description.error()));
  if (input.revision < 1) return std::unexpected(deck_errors::invalid_deck_revision());
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  return with_deck_connection<DeckSummaryDto>(database, [&](sqlite::Connection& connection) -> Result<DeckSummaryDto> {
    auto changed = execute_sql(connection,
                       "UPDATE decks SET name = ?1, description = ?2, updated_at = ?3, revision = revision + 1 "
                       "WHERE id = ?4 AND revision = ?5 AND deleted_at IS NULL",
                       *name, *description, *now, input.deck_id, input.revision);
    if (!changed) return std::unexpected(std::move(changed.error()));
    if (*changed != 1) return std::unexpected(deck_errors::deck_changed());
    return load_deck_summary(connection, input.deck_id);
  });
}

Result<DeckSummaryDto> set_deck_archived(const database::Database& database, const SetDeckArchivedInput& input) {
  if (auto valid = database::validate_identifier(input.deck_id, kDeckLabel); !valid) {
    return std::unexpected(valid.error());
  }
  if (input.revision < 1) return std::unexpected(deck_errors::invalid_deck_revision());
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  return with_deck_connection<DeckSummaryDto>(database, [&](sqlite::Connection& connection) -> Result<DeckSummaryDto> {
    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    auto row = connection.prepare("SELECT revision, archived_at FROM decks WHERE id = ?1 AND deleted_at IS NULL");
    if (!row) return sqlite_failure(row.error());
    if (auto bound = row->bind_all(input.deck_id); !bound) return sqlite_failure(bound.error());
    auto found = row->step();
    if (!found) return sqlite_failure(found.error());
    if (!*found) return std::unexpected(deck_errors::deck_not_found());
    RowReader read(*row);
    const std::int64_t stored_revision = read.integer(0);
    const bool archived = read.optional_integer(1).has_value();
    if (auto status = read.status(); !status) return std::unexpected(std::move(status.error()));
    if (stored_revision != input.revision) return std::unexpected(deck_errors::deck_changed());
    if (archived != input.archived) {
      const std::optional<std::int64_t> stamp = input.archived ? std::optional(*now) : std::nullopt;
      auto changed = execute_sql(connection,
                         "UPDATE decks SET archived_at = ?1, updated_at = ?2, revision = revision + 1 "
                         "WHERE id = ?3 AND revision = ?4 AND deleted_at IS NULL",
                         stamp, *now, input.deck_id, input.revision);
      if (changed) {
        changed = execute_sql(connection,
                      "UPDATE cards SET archive_suspended_at = ?1, updated_at = ?2 "
                      "WHERE deck_id = ?3 AND deleted_at IS NULL",
                      stamp, *now, input.deck_id);
      }
      if (changed) {
        // Plain DELETE and INSERT: the index keeps its own content, so the FTS5 'delete' command
        // (which needs the exact old values) is never the right tool here.
        changed = input.archived ? execute_sql(connection, "DELETE FROM card_search_fts WHERE deck_id = ?1", input.deck_id)
                                 : execute_sql(connection, kRebuildDeckSearchRows, input.deck_id);
      }
      if (!changed) return std::unexpected(std::move(changed.error()));
    }
    if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
    return load_deck_summary(connection, input.deck_id);
  });
}

}  // namespace tamrel
