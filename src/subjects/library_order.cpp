#include "subjects/library_order.h"

#include <fmt/format.h>

#include <limits>

#include "base/utf8.h"
#include "database/identifiers.h"
#include "decks/deck_errors.h"
#include "decks/row_reader.h"
#include "subjects/subject_errors.h"

namespace tamrel {
namespace {

constexpr std::size_t kMaximumSubjectNameLength = 120;

std::string_view organization_table(OrganizationKind kind) {
  return kind == OrganizationKind::Library ? "library_organization" : "document_collection_organization";
}

// Writes every subject whose key changes, in list order; revisions stay.
Result<void> renumber_subjects(sqlite::Connection& connection, const std::vector<std::string>& subject_ids,
                               std::int64_t now) {
  for (std::size_t position = 0; position < subject_ids.size(); ++position) {
    auto key = library_order_key(static_cast<std::int64_t>(position));
    if (!key) return std::unexpected(std::move(key.error()));
    auto changed = execute_sql(connection,
                               "UPDATE document_collections SET sort_order = ?1, updated_at = ?2 "
                               "WHERE id = ?3 AND sort_order <> ?1",
                               *key, now, subject_ids[position]);
    if (!changed) return std::unexpected(std::move(changed.error()));
  }
  return {};
}

}  // namespace

Result<std::string> validate_subject_name(std::string_view name) {
  const std::string_view trimmed = utf8::trim_white_space(name);
  const std::size_t length = utf8::count_scalars(trimmed);
  if (length == 0 || length > kMaximumSubjectNameLength) return std::unexpected(subject_errors::invalid_subject_name());
  return std::string(trimmed);
}

Result<std::int64_t> library_order_key(std::int64_t position) {
  std::int64_t key = 0;
  if (position < 0 || __builtin_add_overflow(position, 1, &key) ||
      __builtin_mul_overflow(key, kLibraryPositionSpacing, &key)) {
    return std::unexpected(deck_errors::library_order_too_large());
  }
  return key;
}

Result<std::string> insert_subject_row(sqlite::Connection& connection, std::string_view name, std::int64_t now) {
  std::int64_t count = 0;
  std::optional<std::int64_t> largest;
  auto read = for_each_row(
      connection, "SELECT COUNT(*), MAX(sort_order) FROM document_collections", [&](RowReader& row) {
        count = row.integer(0);
        largest = row.optional_integer(1);
      });
  if (!read) return std::unexpected(std::move(read.error()));
  if (count >= kMaximumSubjects) return std::unexpected(subject_errors::too_many_subjects());
  auto id = database::generate_random_id(connection);
  if (!id) return std::unexpected(std::move(id.error()));
  // The position is added here with a check: in SQL an overflowing sum turns into a REAL that the
  // STRICT column refuses as a database failure.
  std::int64_t position = kLibraryPositionSpacing;
  if (largest && __builtin_add_overflow(*largest, kLibraryPositionSpacing, &position)) {
    return std::unexpected(deck_errors::library_order_too_large());
  }
  auto inserted = execute_sql(connection,
                              "INSERT INTO document_collections(id, name, sort_order, created_at, updated_at, revision) "
                              "VALUES (?1, ?2, ?3, ?4, ?4, 1)",
                              *id, name, position, now);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  return *id;
}

Result<bool> subject_exists(sqlite::Connection& connection, std::string_view subject_id) {
  bool exists = false;
  auto read = for_each_row(
      connection, "SELECT EXISTS(SELECT 1 FROM document_collections WHERE id = ?1)",
      [&](RowReader& row) { exists = row.integer(0) != 0; }, subject_id);
  if (!read) return std::unexpected(std::move(read.error()));
  return exists;
}

Result<std::optional<std::int64_t>> read_subject_revision(sqlite::Connection& connection, std::string_view subject_id) {
  std::optional<std::int64_t> revision;
  auto read = for_each_row(
      connection, "SELECT revision FROM document_collections WHERE id = ?1",
      [&](RowReader& row) { revision = row.integer(0); }, subject_id);
  if (!read) return std::unexpected(std::move(read.error()));
  return revision;
}

Result<SubjectChangeOutcome> rename_collection_row(sqlite::Connection& connection, std::string_view subject_id,
                                                   std::string_view name, std::int64_t expected_revision,
                                                   std::int64_t now) {
  auto revision = read_subject_revision(connection, subject_id);
  if (!revision) return std::unexpected(std::move(revision.error()));
  if (!*revision) return SubjectChangeOutcome::NotFound;
  if (**revision != expected_revision) return SubjectChangeOutcome::Changed;
  auto changed = execute_sql(connection,
                             "UPDATE document_collections SET name = ?1, updated_at = ?2, revision = revision + 1 "
                             "WHERE id = ?3 AND revision = ?4",
                             name, now, subject_id, expected_revision);
  if (!changed) return std::unexpected(std::move(changed.error()));
  return *changed == 1 ? SubjectChangeOutcome::Applied : SubjectChangeOutcome::Changed;
}

Result<SubjectChangeOutcome> delete_subject_row(sqlite::Connection& connection, std::string_view subject_id,
                                                std::int64_t expected_revision, std::int64_t now) {
  auto revision = read_subject_revision(connection, subject_id);
  if (!revision) return std::unexpected(std::move(revision.error()));
  if (!*revision) return SubjectChangeOutcome::NotFound;
  if (**revision != expected_revision) return SubjectChangeOutcome::Changed;
  auto unfiled = list_subject_deck_ids(connection, std::nullopt, std::nullopt);
  if (!unfiled) return std::unexpected(std::move(unfiled.error()));
  auto filed = list_subject_deck_ids(connection, std::string(subject_id), std::nullopt);
  if (!filed) return std::unexpected(std::move(filed.error()));
  unfiled->insert(unfiled->end(), filed->begin(), filed->end());
  if (auto renumbered = renumber_subject_decks(connection, std::nullopt, *unfiled, now); !renumbered) {
    return std::unexpected(std::move(renumbered.error()));
  }
  auto deleted = execute_sql(connection, "DELETE FROM document_collections WHERE id = ?1 AND revision = ?2", subject_id,
                             expected_revision);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  return *deleted == 1 ? SubjectChangeOutcome::Applied : SubjectChangeOutcome::Changed;
}

Result<SubjectChangeOutcome> move_subject_row(sqlite::Connection& connection, std::string_view subject_id,
                                              std::int64_t target_index, std::int64_t now) {
  auto exists = subject_exists(connection, subject_id);
  if (!exists) return std::unexpected(std::move(exists.error()));
  if (!*exists) return SubjectChangeOutcome::NotFound;
  auto subjects = list_subject_rows(connection);
  if (!subjects) return std::unexpected(std::move(subjects.error()));
  std::vector<std::string> order;
  for (SubjectDto& subject : *subjects) {
    if (subject.id != subject_id) order.push_back(std::move(subject.id));
  }
  if (target_index < 0 || target_index > static_cast<std::int64_t>(order.size())) {
    return SubjectChangeOutcome::InvalidTarget;
  }
  order.insert(order.begin() + target_index, std::string(subject_id));
  if (auto renumbered = renumber_subjects(connection, order, now); !renumbered) {
    return std::unexpected(std::move(renumbered.error()));
  }
  return SubjectChangeOutcome::Applied;
}

Result<std::vector<SubjectDto>> list_subject_rows(sqlite::Connection& connection) {
  std::vector<SubjectDto> subjects;
  auto read = for_each_row(connection,
                           "SELECT id, name, sort_order, created_at, updated_at, revision FROM document_collections "
                           "ORDER BY sort_order, name COLLATE NOCASE, id",
                           [&](RowReader& row) {
                             subjects.push_back(SubjectDto{row.text(0), row.text(1), row.integer(2), row.integer(3),
                                                           row.integer(4), row.integer(5)});
                           });
  if (!read) return std::unexpected(std::move(read.error()));
  return subjects;
}

Result<std::vector<LibraryOrderRow>> list_library_order_rows(sqlite::Connection& connection) {
  std::vector<LibraryOrderRow> rows;
  auto read = for_each_row(connection,
                           "SELECT id, subject_id, sort_order FROM decks WHERE deleted_at IS NULL "
                           "ORDER BY subject_id IS NOT NULL DESC, subject_id, sort_order, name COLLATE NOCASE, "
                           "created_at",
                           [&](RowReader& row) {
                             rows.push_back(LibraryOrderRow{row.text(0), row.optional_text(1), row.integer(2)});
                           });
  if (!read) return std::unexpected(std::move(read.error()));
  return rows;
}

Result<std::vector<std::string>> list_subject_deck_ids(sqlite::Connection& connection,
                                                       const std::optional<std::string>& subject_id,
                                                       const std::optional<std::string>& excluded_deck_id) {
  std::vector<std::string> ids;
  auto read = for_each_row(
      connection,
      "SELECT id FROM decks WHERE deleted_at IS NULL AND subject_id IS ?1 AND (?2 IS NULL OR id <> ?2) "
      "ORDER BY sort_order, name COLLATE NOCASE, created_at",
      [&](RowReader& row) { ids.push_back(row.text(0)); }, subject_id, excluded_deck_id);
  if (!read) return std::unexpected(std::move(read.error()));
  return ids;
}

Result<void> renumber_subject_decks(sqlite::Connection& connection, const std::optional<std::string>& subject_id,
                                   const std::vector<std::string>& deck_ids, std::int64_t now) {
  for (std::size_t position = 0; position < deck_ids.size(); ++position) {
    auto key = library_order_key(static_cast<std::int64_t>(position));
    if (!key) return std::unexpected(std::move(key.error()));
    auto changed = execute_sql(connection,
                               "UPDATE decks SET subject_id = ?1, sort_order = ?2, updated_at = ?3 "
                               "WHERE id = ?4 AND deleted_at IS NULL",
                               subject_id, *key, now, deck_ids[position]);
    if (!changed) return std::unexpected(std::move(changed.error()));
    if (*changed != 1) return std::unexpected(subject_errors::deck_vanished_during_renumbering());
  }
  return {};
}

Result<SubjectChangeOutcome> place_deck(sqlite::Connection& connection, std::string_view deck_id,
                                        const std::optional<std::string>& target_subject_id,
                                        std::optional<std::int64_t> target_index, std::int64_t now) {
  bool found = false;
  std::optional<std::string> previous_subject;
  auto read = for_each_row(
      connection, "SELECT subject_id FROM decks WHERE id = ?1 AND deleted_at IS NULL",
      [&](RowReader& row) {
        found = true;
        previous_subject = row.optional_text(0);
      },
      deck_id);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!found) return SubjectChangeOutcome::NotFound;
  auto target = list_subject_deck_ids(connection, target_subject_id, std::string(deck_id));
  if (!target) return std::unexpected(std::move(target.error()));
  const auto length = static_cast<std::int64_t>(target->size());
  const std::int64_t index = target_index.value_or(length);
  if (index < 0 || index > length) return SubjectChangeOutcome::InvalidTarget;
  target->insert(target->begin() + index, std::string(deck_id));
  if (auto renumbered = renumber_subject_decks(connection, target_subject_id, *target, now); !renumbered) {
    return std::unexpected(std::move(renumbered.error()));
  }
  if (previous_subject != target_subject_id) {
    auto remaining = list_subject_deck_ids(connection, previous_subject, std::nullopt);
    if (!remaining) return std::unexpected(std::move(remaining.error()));
    if (auto renumbered = renumber_subject_decks(connection, previous_subject, *remaining, now); !renumbered) {
      return std::unexpected(std::move(renumbered.error()));
    }
  }
  return SubjectChangeOutcome::Applied;
}

Result<std::optional<std::optional<std::string>>> read_document_subject_id(sqlite::Connection& connection,
                                                                           std::string_view document_id) {
  std::optional<std::optional<std::string>> subject;
  auto read = for_each_row(
      connection, "SELECT subject_id FROM documents WHERE id = ?1",
      [&](RowReader& row) { subject = row.optional_text(0); }, document_id);
  if (!read) return std::unexpected(std::move(read.error()));
  return subject;
}

Result<bool> bump_organization_revision(sqlite::Connection& connection, OrganizationKind kind,
                                        std::optional<std::int64_t> expected, std::int64_t now) {
  const std::string sql = fmt::format(
      "UPDATE {} SET revision = revision + 1, updated_at = ?1\nWHERE singleton_id = 1 AND (?2 IS NULL OR revision = ?2)",
      organization_table(kind));
  auto changed = execute_sql(connection, sql, now, expected);
  if (!changed) return std::unexpected(std::move(changed.error()));
  return *changed == 1;
}

Result<std::int64_t> read_organization_revision(sqlite::Connection& connection, OrganizationKind kind) {
  auto revision = sqlite::query_single_value(
      connection, fmt::format("SELECT revision FROM {} WHERE singleton_id = 1", organization_table(kind)),
      &sqlite::Statement::read_int64);
  if (!revision) return sqlite_failure(revision.error());
  return *revision;
}

Result<void> advance_organization_revision(sqlite::Connection& connection, OrganizationKind kind,
                                           std::int64_t expected, std::int64_t now) {
  auto advanced = bump_organization_revision(connection, kind, expected, now);
  if (!advanced) return std::unexpected(std::move(advanced.error()));
  if (!*advanced) {
    return std::unexpected(kind == OrganizationKind::Library ? subject_errors::library_changed()
                                                             : subject_errors::document_filing_changed());
  }
  return {};
}

std::optional<CommandError> subject_change_error(SubjectChangeOutcome outcome) {
  switch (outcome) {
    case SubjectChangeOutcome::Applied:
      return std::nullopt;
    case SubjectChangeOutcome::NotFound:
      return subject_errors::subject_not_found();
    case SubjectChangeOutcome::Changed:
      return subject_errors::subject_changed();
    case SubjectChangeOutcome::InvalidTarget:
      return subject_errors::invalid_library_target();
  }
  return std::nullopt;
}

Result<std::vector<std::pair<std::string, std::string>>> list_subject_names(sqlite::Connection& connection) {
  std::vector<std::pair<std::string, std::string>> names;
  auto read = for_each_row(connection, "SELECT id, name FROM document_collections ORDER BY sort_order, id",
                           [&](RowReader& row) { names.emplace_back(row.text(0), row.text(1)); });
  if (!read) return std::unexpected(std::move(read.error()));
  return names;
}

Result<void> ensure_subject_exists(sqlite::Connection& connection, std::string_view subject_id) {
  auto exists = subject_exists(connection, subject_id);
  if (!exists) return std::unexpected(std::move(exists.error()));
  if (!*exists) return std::unexpected(subject_errors::subject_no_longer_in_library());
  return {};
}

}  // namespace tamrel
