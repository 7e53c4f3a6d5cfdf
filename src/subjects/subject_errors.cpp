#include "subjects/subject_errors.h"

#include <fmt/format.h>

namespace tamrel::subject_errors {

CommandError invalid_subject_name() {
  return {"invalid_subject_name", fmt::format("Enter a subject name of 1 to {} characters.", 120)};
}
CommandError too_many_subjects() {
  return {"too_many_subjects", fmt::format("The library cannot hold more than {} subjects.", 500)};
}
CommandError subject_not_found() { return {"subject_not_found", "That subject no longer exists."}; }
CommandError subject_no_longer_in_library() {
  return {"subject_not_found", "That subject is no longer in the library."};
}
CommandError subject_changed() {
  return {"subject_changed", "This subject changed in another window. Reload it and try again."};
}
CommandError invalid_library_target() {
  return {"invalid_library_target", "The requested library position is no longer available."};
}
CommandError deck_vanished_during_renumbering() {
  return {"deck_not_found", "A deck changed while its library position was being updated."};
}
CommandError library_changed() {
  return {"library_organization_changed", "The library changed. Reload it and try again."};
}
CommandError deck_library_changed() {
  return {"library_organization_changed", "The deck library organization changed. Reload it and try again."};
}
CommandError document_filing_changed() {
  return {"document_filing_changed", "Document filing changed. Reload the library and try again."};
}
CommandError invalid_revision(std::string_view label) {
  return {"invalid_revision", fmt::format("The {} revision is invalid.", label)};
}
CommandError invalid_deck_folder_name_empty() { return {"invalid_deck_folder_name", "Enter a name for the folder."}; }
CommandError invalid_deck_folder_name_too_long() {
  return {"invalid_deck_folder_name", fmt::format("Folder names cannot exceed {} characters.", 120)};
}
CommandError deck_folder_not_found() { return {"deck_folder_not_found", "That deck folder no longer exists."}; }
CommandError deck_folder_changed() {
  return {"deck_folder_changed", "This folder changed in another window. Reload it and try again."};
}
CommandError deck_folder_holds_documents() {
  return {"deck_folder_holds_documents",
          "This folder also holds documents or study materials. Delete it from Documents instead."};
}

}  // namespace tamrel::subject_errors
