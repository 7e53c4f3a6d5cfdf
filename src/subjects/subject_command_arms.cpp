#include "subjects/subject_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "subjects/subject_commands.h"

namespace tamrel {

void register_subject_command_arms(CommandArmRegistry& registry) {
  const auto database = state<database::Database>("database");
  add_synchronous_arm(registry, "get_subject_library", CommandStatus::implemented, get_subject_library, database);
  add_synchronous_arm(registry, "create_subject", CommandStatus::implemented, create_subject, database,
                      argument<CreateSubjectInput>("input"));
  add_synchronous_arm(registry, "rename_subject", CommandStatus::implemented, rename_subject, database,
                      argument<RenameSubjectInput>("input"));
  add_synchronous_arm(registry, "delete_subject", CommandStatus::implemented, delete_subject, database,
                      argument<DeleteSubjectInput>("input"));
  add_synchronous_arm(registry, "move_subject", CommandStatus::implemented, move_subject, database,
                      argument<MoveSubjectInput>("input"));
  add_synchronous_arm(registry, "move_deck_to_subject", CommandStatus::implemented, move_deck_to_subject, database,
                      argument<MoveDeckToSubjectInput>("input"));
  add_synchronous_arm(registry, "get_deck_library_organization", CommandStatus::implemented,
                      get_deck_library_organization, database);
  add_synchronous_arm(registry, "create_deck_folder", CommandStatus::implemented, create_deck_folder, database,
                      argument<CreateDeckFolderInput>("input"));
  add_synchronous_arm(registry, "update_deck_folder", CommandStatus::implemented, update_deck_folder, database,
                      argument<UpdateDeckFolderInput>("input"));
  add_synchronous_arm(registry, "delete_deck_folder", CommandStatus::implemented, delete_deck_folder, database,
                      argument<DeleteDeckFolderInput>("input"));
  add_synchronous_arm(registry, "move_deck_folder", CommandStatus::implemented, move_deck_folder, database,
                      argument<MoveDeckFolderInput>("input"));
  add_synchronous_arm(registry, "move_deck_in_library", CommandStatus::implemented, move_deck_in_library, database,
                      argument<MoveDeckInLibraryInput>("input"));
}

}  // namespace tamrel
