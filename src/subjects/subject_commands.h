// The commands that change the library organization, and its two whole-view reads. The subject
// commands answer the subject library view; the deck-folder commands (a deck folder is a subject
// seen from the deck library) answer the deck library organization.
//
// Every change runs one frame: its input checks without the database, one clock read
// ("invalid_system_clock"), BEGIN IMMEDIATE, the comparison of the library revision with the
// caller's, the change, the conditional advance of that revision from the expected value, COMMIT,
// then the view read on the same connection still under the lock. Any failure before COMMIT rolls
// back, so a refused command changes nothing and advances no revision. `delete_subject` also
// advances the document-filing revision (its documents lost their subject); nothing here inserts,
// archives or deletes a deck, whose triggers advance the library revision on their own.
//
// Each function takes the connection's wrapper itself and may be called from any thread.
#pragma once

#include "base/command_error.h"
#include "database/database.h"
#include "decks/deck_inputs.h"
#include "subjects/subject_inputs.h"
#include "subjects/subject_library_view.h"

namespace tamrel {

Result<SubjectLibraryDto> get_subject_library(const database::Database& database);
Result<SubjectLibraryDto> create_subject(const database::Database& database, const CreateSubjectInput& input);
Result<SubjectLibraryDto> rename_subject(const database::Database& database, const RenameSubjectInput& input);
Result<SubjectLibraryDto> delete_subject(const database::Database& database, const DeleteSubjectInput& input);
Result<SubjectLibraryDto> move_subject(const database::Database& database, const MoveSubjectInput& input);
Result<SubjectLibraryDto> move_deck_to_subject(const database::Database& database, const MoveDeckToSubjectInput& input);

// The trimmed folder name: 1 to 120 scalar values, else "invalid_deck_folder_name".
Result<std::string> validate_deck_folder_name(std::string_view name);

Result<DeckLibraryOrganization> get_deck_library_organization(const database::Database& database);
Result<DeckLibraryOrganization> create_deck_folder(const database::Database& database,
                                                   const CreateDeckFolderInput& input);
Result<DeckLibraryOrganization> update_deck_folder(const database::Database& database,
                                                   const UpdateDeckFolderInput& input);
Result<DeckLibraryOrganization> delete_deck_folder(const database::Database& database,
                                                   const DeleteDeckFolderInput& input);
Result<DeckLibraryOrganization> move_deck_folder(const database::Database& database, const MoveDeckFolderInput& input);
Result<DeckLibraryOrganization> move_deck_in_library(const database::Database& database,
                                                     const MoveDeckInLibraryInput& input);

}  // namespace tamrel
