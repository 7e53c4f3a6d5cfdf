// Reads of the `documents` table that the document operations build on: one document row with
// its managed source path, the rows of the document list, whether a document exists, has an
// active study guide or still has a live deck, and the evenly spaced selection of distinct
// values the study-guide export uses. The connection reads run inside the caller's wrapper
// closure, bind exactly their parameters, and hand any SQLite or decoding failure back unchanged
// (a wrong storage class or a NULL in a required column names the column index) for the caller
// to map. `document_exists(const Database&, …)` takes the connection lock itself. Any thread, on
// a connection it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "database/database.h"

namespace tamrel {

// The 37 columns of a document row, in query order. `generated_deck_id` is the live generated
// deck (none when the deck is missing or soft-deleted); `rejected_evidence_count` sums
// `rejected_count` over the document's partial analysis windows that still cover at least one
// active source of unchanged hash and contract.
struct DocumentRow {
  std::string id;
  std::string title;
  std::string original_filename;
  std::int64_t byte_size = 0;
  std::string sha256;
  std::string lifecycle_state;
  std::int64_t page_count = 0;
  std::int64_t extracted_page_count = 0;
  std::int64_t rendered_page_count = 0;
  std::string extraction_mode;
  std::int64_t ocr_page_count = 0;
  std::int64_t ocr_completed_page_count = 0;
  std::optional<double> ocr_mean_confidence;
  std::string ocr_engine;
  std::string scale_mode;
  std::int64_t estimated_source_tokens = 0;
  std::int64_t outline_window_count = 0;
  std::int64_t outline_completed_window_count = 0;
  std::int64_t generation_window_count = 0;
  std::int64_t generation_completed_window_count = 0;
  std::int64_t generated_note_count = 0;
  std::int64_t generated_card_count = 0;
  std::optional<std::string> generated_deck_id;
  std::string safe_error_code;
  std::string safe_error_message;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> completed_at;
  std::optional<std::int64_t> archived_at;
  std::int64_t revision = 0;
  std::optional<std::int64_t> processing_duration_ms;
  std::optional<std::int64_t> api_token_count;
  bool api_token_usage_complete = false;
  std::string source_format;
  std::string source_unit_kind;
  std::int64_t source_unit_count = 0;
  std::int64_t rejected_evidence_count = 0;
  friend bool operator==(const DocumentRow&, const DocumentRow&) = default;
};

struct DocumentRowWithSourcePath {
  DocumentRow row;
  std::string source_relative_path;
};

// The document's row and source path; none when no row has the id.
sqlite::SqliteResult<std::optional<DocumentRowWithSourcePath>> read_document_row_with_source_path(
    sqlite::Connection& connection, std::string_view document_id);

// At most `limit` rows, newest `updated_at` first, then ascending id; the first row that fails
// to decode fails the whole read.
sqlite::SqliteResult<std::vector<DocumentRow>> read_document_rows(sqlite::Connection& connection, std::int64_t limit);

sqlite::SqliteResult<bool> document_exists(sqlite::Connection& connection, std::string_view document_id);
sqlite::SqliteResult<bool> document_has_active_study_guide(sqlite::Connection& connection,
                                                           std::string_view document_id);
// A `document_decks` link to a live deck, or a live generated deck.
sqlite::SqliteResult<bool> document_has_live_deck(sqlite::Connection& connection, std::string_view document_id);

// Whether a row of `documents` has `document_id`, through with_connection.
// "database_lock_poisoned" when the connection lock is poisoned; a failed query answers the
// SQLite mapper's "database_error" after logging "database_operation_failed".
Result<bool> document_exists(const database::Database& database, std::string_view document_id);

// At most `wanted` of the distinct values, sorted by bytes: all of them when there are no more
// than `wanted`, the middle (upper middle) one for 1, else evenly spaced picks from the smallest
// to the largest.
std::vector<std::string> select_evenly_spaced_distinct(std::vector<std::string> values, std::size_t wanted);

}  // namespace tamrel
