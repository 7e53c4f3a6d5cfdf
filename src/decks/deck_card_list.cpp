#include "decks/deck_card_list.h"

#include <array>
#include <limits>
#include <string_view>

#include "base/utf8.h"
#include "database/identifiers.h"
#include "decks/deck_errors.h"
#include "decks/row_reader.h"

namespace tamrel {
namespace {

constexpr std::int64_t kExcerptLength = 500;
constexpr std::int64_t kMaximumPageSize = 100;

struct DeckCardSort {
  std::string_view name;
  std::string_view order_by;
};

constexpr std::array<DeckCardSort, 3> kSorts{{
    {"created_desc", "n.created_at DESC, n.id ASC"},
    {"practiced_asc", "MAX(r.reviewed_at) IS NULL DESC, MAX(r.reviewed_at) ASC, n.created_at DESC, n.id ASC"},
    {"practiced_desc", "MAX(r.reviewed_at) IS NULL ASC, MAX(r.reviewed_at) DESC, n.created_at DESC, n.id ASC"},
}};

const DeckCardSort* find_sort(std::string_view name) {
  for (const DeckCardSort& sort : kSorts) {
    if (sort.name == name) return &sort;
  }
  return nullptr;
}

constexpr std::string_view kDeckConditions =
    "n.deck_id = ?1 AND n.deleted_at IS NULL AND d.deleted_at IS NULL AND d.archived_at IS NULL";
constexpr std::string_view kSearchCondition =
    " AND (n.front_text LIKE ?2 ESCAPE '\\' COLLATE NOCASE OR n.back_text LIKE ?2 ESCAPE '\\' COLLATE NOCASE)";

// The page statement. The primary card prefers a live forward card so that a note whose
// smallest forward card was deleted still opens a card that exists; the HAVING rule keeps the
// listing to notes with any forward card.
std::string page_sql(bool searching, const DeckCardSort& sort) {
  const std::string_view excerpt = searching ? "?3" : "?2";
  const std::string_view limit = searching ? "?4" : "?3";
  const std::string_view offset = searching ? "?5" : "?4";
  std::string sql = "SELECT n.id,\n  COALESCE(MIN(CASE WHEN c.direction = 'forward' AND c.deleted_at IS NULL THEN c.id END),\n"
                    "    MIN(CASE WHEN c.direction = 'forward' THEN c.id END)) AS primary_card_id,\n";
  sql += "  substr(n.front_text, 1, " + std::string(excerpt) + "), substr(n.back_text, 1, " + std::string(excerpt) + "),\n";
  sql +=
      "  COUNT(DISTINCT CASE WHEN c.deleted_at IS NULL THEN c.id END),\n"
      "  COUNT(DISTINCT CASE WHEN a.deleted_at IS NULL AND a.lifecycle_state = 'ready' THEN a.id END),\n"
      "  MAX(CASE WHEN n.note_type = 'basic' AND n.reverse_enabled = 1 THEN 1 ELSE 0 END),\n"
      "  n.updated_at\n"
      "FROM notes n JOIN decks d ON d.id = n.deck_id\n"
      "LEFT JOIN cards c ON c.note_id = n.id\n"
      "LEFT JOIN card_merges merged ON merged.surviving_card_id = c.id\n"
      "LEFT JOIN review_events r ON r.card_id IN (c.id, merged.retired_card_id)\n"
      "LEFT JOIN note_assets na ON na.note_id = n.id\n"
      "LEFT JOIN assets a ON a.id = na.asset_id\n"
      "WHERE ";
  sql += kDeckConditions;
  if (searching) sql += kSearchCondition;
  sql +=
      "\nGROUP BY n.id, n.front_text, n.back_text, n.updated_at, n.created_at\n"
      "HAVING MIN(CASE WHEN c.direction = 'forward' THEN c.id END) IS NOT NULL\n"
      "ORDER BY ";
  sql += sort.order_by;
  sql += "\nLIMIT " + std::string(limit) + " OFFSET " + std::string(offset);
  return sql;
}

Result<std::int64_t> count_matching_notes(sqlite::Connection& connection, const std::string& deck_id,
                                          const std::optional<std::string>& pattern) {
  std::string sql = "SELECT COUNT(*) FROM notes n JOIN decks d ON d.id = n.deck_id WHERE ";
  sql += kDeckConditions;
  if (pattern) sql += kSearchCondition;
  auto statement = connection.prepare(sql);
  if (!statement) return sqlite_failure(statement.error());
  auto bound = pattern ? statement->bind_all(deck_id, *pattern) : statement->bind_all(deck_id);
  if (!bound) return sqlite_failure(bound.error());
  if (auto row = statement->step_required_row(); !row) return sqlite_failure(row.error());
  auto count = statement->read_int64(0);
  if (!count) return sqlite_failure(count.error());
  return *count;
}

}  // namespace

Result<void> validate_deck_card_query(const DeckCardSummaryQuery& query) {
  if (auto valid = database::validate_identifier(query.deck_id, "deck"); !valid) return valid;
  if (utf8::count_scalars(query.query) > deck_errors::kMaximumDeckSearchLength) {
    return std::unexpected(deck_errors::deck_card_search_too_long());
  }
  if (find_sort(query.sort) == nullptr) return std::unexpected(deck_errors::invalid_deck_card_sort());
  if (query.limit < 1 || query.limit > kMaximumPageSize || query.offset < 0) {
    return std::unexpected(deck_errors::invalid_deck_card_page());
  }
  return {};
}

std::string deck_card_like_pattern(std::string_view trimmed_query) {
  std::string pattern = "%";
  for (const char character : trimmed_query) {
    if (character == '\\' || character == '%' || character == '_') pattern += '\\';
    pattern += character;
  }
  pattern += '%';
  return pattern;
}

Result<DeckCardSummaryPageDto> list_deck_card_summaries(const database::Database& database,
                                                        const DeckCardSummaryQuery& query) {
  if (auto valid = validate_deck_card_query(query); !valid) return std::unexpected(std::move(valid.error()));
  const std::string_view trimmed = utf8::trim_white_space(query.query);
  const std::optional<std::string> pattern =
      trimmed.empty() ? std::nullopt : std::optional(deck_card_like_pattern(trimmed));
  const DeckCardSort& sort = *find_sort(query.sort);
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<DeckCardSummaryPageDto> {
    DeckCardSummaryPageDto page;
    page.offset = query.offset;
    auto total = count_matching_notes(connection, query.deck_id, pattern);
    if (!total) return std::unexpected(std::move(total.error()));
    page.total_count = *total;
    auto statement = connection.prepare(page_sql(pattern.has_value(), sort));
    if (!statement) return sqlite_failure(statement.error());
    auto bound = pattern ? statement->bind_all(query.deck_id, *pattern, kExcerptLength, query.limit, query.offset)
                         : statement->bind_all(query.deck_id, kExcerptLength, query.limit, query.offset);
    if (!bound) return sqlite_failure(bound.error());
    while (true) {
      auto row = statement->step();
      if (!row) return sqlite_failure(row.error());
      if (!*row) break;
      RowReader read(*statement);
      DeckCardSummaryDto card;
      card.note_id = read.text(0);
      card.primary_card_id = read.text(1);
      card.question_excerpt = read.text(2);
      card.answer_excerpt = read.text(3);
      card.generated_card_count = read.integer(4);
      card.image_count = read.integer(5);
      card.reversible = read.integer(6) != 0;
      card.updated_at = read.integer(7);
      if (auto status = read.status(); !status) return std::unexpected(std::move(status.error()));
      page.cards.push_back(std::move(card));
    }
    // The offset plus the rows read, saturating; a short page also ends the list, because the
    // total counts notes without a forward card that no page ever shows.
    const auto read_count = static_cast<std::int64_t>(page.cards.size());
    const std::int64_t reached = query.offset > std::numeric_limits<std::int64_t>::max() - read_count
                                     ? std::numeric_limits<std::int64_t>::max()
                                     : query.offset + read_count;
    page.has_more = reached < page.total_count && read_count == query.limit;
    return page;
  });
}

}  // namespace tamrel
