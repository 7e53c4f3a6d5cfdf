// The learner-facing refusals of subjects, deck folders and the library order, made by name so
// that every command answers the same code and wording. Pure; any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"

namespace tamrel::subject_errors {

CommandError invalid_subject_name();
CommandError too_many_subjects();
CommandError subject_not_found();
CommandError subject_no_longer_in_library();
CommandError subject_changed();
CommandError invalid_library_target();
CommandError deck_vanished_during_renumbering();
CommandError library_changed();
CommandError deck_library_changed();
CommandError document_filing_changed();
// "invalid_revision": "The {label} revision is invalid."
CommandError invalid_revision(std::string_view label);
CommandError invalid_deck_folder_name_empty();
CommandError invalid_deck_folder_name_too_long();
CommandError deck_folder_not_found();
CommandError deck_folder_changed();
CommandError deck_folder_holds_documents();

}  // namespace tamrel::subject_errors
