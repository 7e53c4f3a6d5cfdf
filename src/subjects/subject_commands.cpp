#include "subjects/subject_commands.h"

#include <functional>

#include "base/utf8.h"
#include "database/identifiers.h"
#include "database/immediate_transaction.h"
#include "decks/deck_errors.h"
#include "decks/row_reader.h"
#include "platform/wall_clock.h"
#include "subjects/library_order.h"
#include "subjects/subject_errors.h"

namespace tamrel {
namespace {

using Change = std::function<Result<void>(sqlite::Connection&, std::int64_t now)>;

enum class FilingRevision { Unchanged, Advanced };

// The frame shared by every organization change (see the header).
template <class View>
Result<View> run_library_change(const database::Database& database, std::int64_t expected_revision,
                                const CommandError& mismatch, const Change& change,
                                Result<View> (*read_view)(sqlite::Connection&),
                                FilingRevision filing = FilingRevision::Unchanged) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<View> {
    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    auto revision = read_organization_revision(connection, OrganizationKind::Library);
    if (!revision) return std::unexpected(std::move(revision.error()));
    if (*revision != expected_revision) return std::unexpected(mismatch);
    if (auto changed = change(connection, *now); !changed) return std::unexpected(std::move(changed.error()));
    auto advanced = bump_organization_revision(connection, OrganizationKind::Library, expected_revision, *now);
    if (!advanced) return std::unexpected(std::move(advanced.error()));
    if (!*advanced) return std::unexpected(mismatch);
    if (filing == FilingRevision::Advanced) {
      auto bumped = bump_organization_revision(connection, OrganizationKind::DocumentFiling, std::nullopt, *now);
      if (!bumped) return std::unexpected(std::move(bumped.error()));
    }
    if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
    return read_view(connection);
  });
}

Result<SubjectLibraryDto> run_subject_change(const database::Database& database, std::int64_t expected_revision,
                                             const Change& change, FilingRevision filing = FilingRevision::Unchanged) {
  return run_library_change<SubjectLibraryDto>(database, expected_revision, subject_errors::library_changed(), change,
                                                &build_subject_library, filing);
}

Result<DeckLibraryOrganization> run_folder_change(const database::Database& database, std::int64_t expected_revision,
                                                  const Change& change) {
  return run_library_change<DeckLibraryOrganization>(database, expected_revision,
                                                     subject_errors::deck_library_changed(), change,
                                                     &load_library_organization);
}

// An outcome turned into the subject pages' error.
Result<void> applied_or_subject_error(const Result<SubjectChangeOutcome>& outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  if (auto error = subject_change_error(*outcome)) return std::unexpected(std::move(*error));
  return {};
}

// The first failing check, or nothing.
Result<void> first_failure(std::initializer_list<std::function<Result<void>()>> checks) {
  for (const auto& check : checks) {
    if (auto passed = check(); !passed) return passed;
  }
  return {};
}

Result<void> revision_at_least_one(std::int64_t revision, std::string_view label) {
  if (revision < 1) return std::unexpected(subject_errors::invalid_revision(label));
  return {};
}

Result<void> target_not_negative(std::int64_t target_index) {
  if (target_index < 0) return std::unexpected(subject_errors::invalid_library_target());
  return {};
}

Result<void> name_passes(const Result<std::string>& name) {
  if (!name) return std::unexpected(name.error());
  return {};
}

// Whether documents are filed in the subject, or a study target names it as its collection.
Result<bool> subject_holds_materials(sqlite::Connection& connection, const std::string& subject_id) {
  bool holds = false;
  auto documents = for_each_row(
      connection, "SELECT EXISTS(SELECT 1 FROM documents WHERE subject_id = ?1)",
      [&](RowReader& row) { holds = row.integer(0) != 0; }, subject_id);
  if (!documents) return std::unexpected(std::move(documents.error()));
  if (holds) return true;
  bool has_targets = false;
  auto table = for_each_row(
      connection, "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'study_targets')",
      [&](RowReader& row) { has_targets = row.integer(0) != 0; });
  if (!table) return std::unexpected(std::move(table.error()));
  if (!has_targets) return false;
  auto targets = for_each_row(
      connection, "SELECT EXISTS(SELECT 1 FROM study_targets WHERE collection_id = ?1)",
      [&](RowReader& row) { holds = row.integer(0) != 0; }, subject_id);
  if (!targets) return std::unexpected(std::move(targets.error()));
  return holds;
}

template <class View>
Result<View> read_whole_view(const database::Database& database, Result<View> (*read_view)(sqlite::Connection&)) {
  return database::with_connection(database, [&](sqlite::Connection& connection) { return read_view(connection); });
}

}  // namespace

Result<SubjectLibraryDto> get_subject_library(const database::Database& database) {
  return read_whole_view(database, &build_subject_library);
}

Result<DeckLibraryOrganization> get_deck_library_organization(const database::Database& database) {
  return read_whole_view(database, &load_library_organization);
}

Result<SubjectLibraryDto> create_subject(const database::Database& database, const CreateSubjectInput& input) {
  auto name = validate_subject_name(input.name);
  if (auto checked = first_failure({[&] { return name_passes(name); },
                                    [&] { return revision_at_least_one(input.expected_library_revision, "library"); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_subject_change(database, input.expected_library_revision,
                            [&](sqlite::Connection& connection, std::int64_t now) -> Result<void> {
                              auto id = insert_subject_row(connection, *name, now);
                              if (!id) return std::unexpected(std::move(id.error()));
                              return {};
                            });
}

Result<SubjectLibraryDto> rename_subject(const database::Database& database, const RenameSubjectInput& input) {
  auto name = validate_subject_name(input.name);
  if (auto checked = first_failure({[&] { return database::validate_identifier(input.subject_id, "subject"); },
                                    [&] { return name_passes(name); },
                                    [&] { return revision_at_least_one(input.revision, "subject"); },
                                    [&] { return revision_at_least_one(input.expected_library_revision, "library"); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_subject_change(database, input.expected_library_revision,
                            [&](sqlite::Connection& connection, std::int64_t now) {
                              return applied_or_subject_error(
                                  rename_collection_row(connection, input.subject_id, *name, input.revision, now));
                            });
}

Result<SubjectLibraryDto> delete_subject(const database::Database& database, const DeleteSubjectInput& input) {
  if (auto checked = first_failure({[&] { return database::validate_identifier(input.subject_id, "subject"); },
                                    [&] { return revision_at_least_one(input.revision, "subject"); },
                                    [&] { return revision_at_least_one(input.expected_library_revision, "library"); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_subject_change(
      database, input.expected_library_revision,
      [&](sqlite::Connection& connection, std::int64_t now) {
        return applied_or_subject_error(delete_subject_row(connection, input.subject_id, input.revision, now));
      },
      FilingRevision::Advanced);
}

Result<SubjectLibraryDto> move_subject(const database::Database& database, const MoveSubjectInput& input) {
  if (auto checked = first_failure({[&] { return database::validate_identifier(input.subject_id, "subject"); },
                                    [&] { return revision_at_least_one(input.expected_library_revision, "library"); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_subject_change(database, input.expected_library_revision,
                            [&](sqlite::Connection& connection, std::int64_t now) {
                              return applied_or_subject_error(
                                  move_subject_row(connection, input.subject_id, input.target_index, now));
                            });
}

Result<SubjectLibraryDto> move_deck_to_subject(const database::Database& database, const MoveDeckToSubjectInput& input) {
  if (auto checked = first_failure({[&] { return database::validate_identifier(input.deck_id, "deck"); },
                                    [&]() -> Result<void> {
                                      if (!input.subject_id) return {};
                                      return database::validate_identifier(*input.subject_id, "subject");
                                    },
                                    [&] { return revision_at_least_one(input.expected_library_revision, "library"); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_subject_change(
      database, input.expected_library_revision, [&](sqlite::Connection& connection, std::int64_t now) -> Result<void> {
        if (input.subject_id) {
          auto exists = subject_exists(connection, *input.subject_id);
          if (!exists) return std::unexpected(std::move(exists.error()));
          if (!*exists) return std::unexpected(subject_errors::subject_not_found());
        }
        auto placed = place_deck(connection, input.deck_id, input.subject_id, input.target_index, now);
        if (!placed) return std::unexpected(std::move(placed.error()));
        if (*placed == SubjectChangeOutcome::NotFound) return std::unexpected(deck_errors::deck_not_found());
        if (*placed != SubjectChangeOutcome::Applied) return std::unexpected(subject_errors::invalid_library_target());
        return {};
      });
}

Result<std::string> validate_deck_folder_name(std::string_view name) {
  const std::string_view trimmed = utf8::trim_white_space(name);
  const std::size_t length = utf8::count_scalars(trimmed);
  if (length == 0) return std::unexpected(subject_errors::invalid_deck_folder_name_empty());
  if (length > 120) return std::unexpected(subject_errors::invalid_deck_folder_name_too_long());
  return std::string(trimmed);
}

Result<DeckLibraryOrganization> create_deck_folder(const database::Database& database,
                                                   const CreateDeckFolderInput& input) {
  auto name = validate_deck_folder_name(input.name);
  if (auto checked = first_failure(
          {[&] { return name_passes(name); },
           [&] { return revision_at_least_one(input.expected_organization_revision, "library organization"); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_folder_change(database, input.expected_organization_revision,
                           [&](sqlite::Connection& connection, std::int64_t now) -> Result<void> {
                             auto id = insert_subject_row(connection, *name, now);
                             if (!id) return std::unexpected(std::move(id.error()));
                             return {};
                           });
}

Result<DeckLibraryOrganization> update_deck_folder(const database::Database& database,
                                                   const UpdateDeckFolderInput& input) {
  auto name = validate_deck_folder_name(input.name);
  if (auto checked = first_failure(
          {[&] { return database::validate_identifier(input.folder_id, "deck folder"); },
           [&] { return name_passes(name); }, [&] { return revision_at_least_one(input.revision, "deck folder"); },
           [&] { return revision_at_least_one(input.expected_organization_revision, "library organization"); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_folder_change(database, input.expected_organization_revision,
                           [&](sqlite::Connection& connection, std::int64_t now) -> Result<void> {
                             auto renamed = rename_collection_row(connection, input.folder_id, *name, input.revision, now);
                             if (!renamed) return std::unexpected(std::move(renamed.error()));
                             if (*renamed != SubjectChangeOutcome::Applied) {
                               return std::unexpected(subject_errors::deck_folder_changed());
                             }
                             return {};
                           });
}

Result<DeckLibraryOrganization> delete_deck_folder(const database::Database& database,
                                                   const DeleteDeckFolderInput& input) {
  if (auto checked = first_failure(
          {[&] { return database::validate_identifier(input.folder_id, "deck folder"); },
           [&] { return revision_at_least_one(input.revision, "deck folder"); },
           [&] { return revision_at_least_one(input.expected_organization_revision, "library organization"); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_folder_change(
      database, input.expected_organization_revision,
      [&](sqlite::Connection& connection, std::int64_t now) -> Result<void> {
        auto revision = read_subject_revision(connection, input.folder_id);
        if (!revision) return std::unexpected(std::move(revision.error()));
        if (!*revision) return std::unexpected(subject_errors::deck_folder_not_found());
        if (**revision != input.revision) return std::unexpected(subject_errors::deck_folder_changed());
        auto holds = subject_holds_materials(connection, input.folder_id);
        if (!holds) return std::unexpected(std::move(holds.error()));
        if (*holds) return std::unexpected(subject_errors::deck_folder_holds_documents());
        auto deleted = delete_subject_row(connection, input.folder_id, input.revision, now);
        if (!deleted) return std::unexpected(std::move(deleted.error()));
        if (*deleted == SubjectChangeOutcome::NotFound) return std::unexpected(subject_errors::deck_folder_not_found());
        if (*deleted != SubjectChangeOutcome::Applied) return std::unexpected(subject_errors::deck_folder_changed());
        return {};
      });
}

Result<DeckLibraryOrganization> move_deck_folder(const database::Database& database, const MoveDeckFolderInput& input) {
  if (auto checked = first_failure(
          {[&] { return database::validate_identifier(input.folder_id, "deck folder"); },
           [&] { return revision_at_least_one(input.expected_organization_revision, "library organization"); },
           [&] { return target_not_negative(input.target_index); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_folder_change(database, input.expected_organization_revision,
                           [&](sqlite::Connection& connection, std::int64_t now) -> Result<void> {
                             auto moved = move_subject_row(connection, input.folder_id, input.target_index, now);
                             if (!moved) return std::unexpected(std::move(moved.error()));
                             if (*moved == SubjectChangeOutcome::NotFound) {
                               return std::unexpected(subject_errors::deck_folder_not_found());
                             }
                             if (*moved != SubjectChangeOutcome::Applied) {
                               return std::unexpected(subject_errors::invalid_library_target());
                             }
                             return {};
                           });
}

Result<DeckLibraryOrganization> move_deck_in_library(const database::Database& database,
                                                     const MoveDeckInLibraryInput& input) {
  if (auto checked = first_failure(
          {[&] { return database::validate_identifier(input.deck_id, "deck"); },
           [&]() -> Result<void> {
             if (!input.target_folder_id) return {};
             return database::validate_identifier(*input.target_folder_id, "deck folder");
           },
           [&] { return revision_at_least_one(input.expected_organization_revision, "library organization"); },
           [&] { return target_not_negative(input.target_index); }});
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return run_folder_change(
      database, input.expected_organization_revision,
      [&](sqlite::Connection& connection, std::int64_t now) -> Result<void> {
        if (input.target_folder_id) {
          auto exists = subject_exists(connection, *input.target_folder_id);
          if (!exists) return std::unexpected(std::move(exists.error()));
          if (!*exists) return std::unexpected(subject_errors::deck_folder_not_found());
        }
        auto placed = place_deck(connection, input.deck_id, input.target_folder_id, input.target_index, now);
        if (!placed) return std::unexpected(std::move(placed.error()));
        if (*placed == SubjectChangeOutcome::NotFound) return std::unexpected(deck_errors::deck_not_found());
        if (*placed != SubjectChangeOutcome::Applied) return std::unexpected(subject_errors::invalid_library_target());
        return {};
      });
}

}  // namespace tamrel
