// Subjects and the library order: the subject rows (`document_collections`, which the deck
// library calls deck folders), the placement of decks (`subject_id` and `sort_order` of
// `decks`), the positions and their renumbering, and the two organization revisions. The deck
// library's own operations know some of these under other names:
// `check_library_capacity` is `insert_subject_row`, `place_subject_at` is `move_subject_row`,
// `place_deck_in_library` is `place_deck`, `subject_row_exists` is `subject_exists`.
//
// Positions: a renumbered list holds 1000, 2000, 3000, … in list order, the product computed with
// overflow detection ("library_order_too_large"); a new subject goes after the largest position.
// A target index counts in the target list without the moved item (0 first, its length last).
//
// Every operation runs on the connection the caller holds under the database lock; the writing
// ones run inside the caller's write transaction and never begin, commit or roll back. An
// operation that answers an error leaves the caller's transaction to be rolled back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "subjects/subject_library_dto.h"

namespace tamrel {

inline constexpr std::int64_t kMaximumSubjects = 500;
inline constexpr std::int64_t kLibraryPositionSpacing = 1000;

enum class SubjectChangeOutcome { Applied, NotFound, Changed, InvalidTarget };

// The two singleton revision rows; the table name comes only from this choice.
enum class OrganizationKind { Library, DocumentFiling };

// One deck's place: its subject (none under No subject) and position.
struct LibraryOrderRow {
  std::string deck_id;
  std::optional<std::string> subject_id;
  std::int64_t sort_order = 0;
};

// The trimmed name: 1 to 120 scalar values, else "invalid_subject_name".
Result<std::string> validate_subject_name(std::string_view name);

// (p + 1) × 1000 for position p, or "library_order_too_large".
Result<std::int64_t> library_order_key(std::int64_t position);

Result<std::string> insert_subject_row(sqlite::Connection& connection, std::string_view name, std::int64_t now);
Result<bool> subject_exists(sqlite::Connection& connection, std::string_view subject_id);
Result<std::optional<std::int64_t>> read_subject_revision(sqlite::Connection& connection, std::string_view subject_id);
Result<SubjectChangeOutcome> rename_collection_row(sqlite::Connection& connection, std::string_view subject_id,
                                                   std::string_view name, std::int64_t expected_revision,
                                                   std::int64_t now);
Result<SubjectChangeOutcome> delete_subject_row(sqlite::Connection& connection, std::string_view subject_id,
                                                std::int64_t expected_revision, std::int64_t now);
Result<SubjectChangeOutcome> move_subject_row(sqlite::Connection& connection, std::string_view subject_id,
                                              std::int64_t target_index, std::int64_t now);
Result<std::vector<SubjectDto>> list_subject_rows(sqlite::Connection& connection);
Result<std::vector<LibraryOrderRow>> list_library_order_rows(sqlite::Connection& connection);
Result<std::vector<std::string>> list_subject_deck_ids(sqlite::Connection& connection,
                                                       const std::optional<std::string>& subject_id,
                                                       const std::optional<std::string>& excluded_deck_id);
Result<void> renumber_subject_decks(sqlite::Connection& connection, const std::optional<std::string>& subject_id,
                                   const std::vector<std::string>& deck_ids, std::int64_t now);
Result<SubjectChangeOutcome> place_deck(sqlite::Connection& connection, std::string_view deck_id,
                                        const std::optional<std::string>& target_subject_id,
                                        std::optional<std::int64_t> target_index, std::int64_t now);

// Missing document: none; otherwise the document's subject (which may itself be none).
Result<std::optional<std::optional<std::string>>> read_document_subject_id(sqlite::Connection& connection,
                                                                           std::string_view document_id);

// Advances the revision row by one when it holds `expected` (always without one); whether a row
// changed.
Result<bool> bump_organization_revision(sqlite::Connection& connection, OrganizationKind kind,
                                        std::optional<std::int64_t> expected, std::int64_t now);
Result<std::int64_t> read_organization_revision(sqlite::Connection& connection, OrganizationKind kind);
// The bump with an expected revision; no change answers "library_organization_changed" or
// "document_filing_changed".
Result<void> advance_organization_revision(sqlite::Connection& connection, OrganizationKind kind,
                                           std::int64_t expected, std::int64_t now);

// The subject pages' wording of an outcome; none for Applied.
std::optional<CommandError> subject_change_error(SubjectChangeOutcome outcome);

// "SELECT id, name FROM document_collections ORDER BY sort_order, id".
Result<std::vector<std::pair<std::string, std::string>>> list_subject_names(sqlite::Connection& connection);
// "subject_not_found" ("That subject is no longer in the library.") when no row has the id.
Result<void> ensure_subject_exists(sqlite::Connection& connection, std::string_view subject_id);

}  // namespace tamrel
