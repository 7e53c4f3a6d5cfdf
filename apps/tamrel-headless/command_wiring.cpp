#include "command_wiring.h"

#include <string>

#include "ai/generation/ledger_startup/generation_ledger_startup.h"
#include "ai/profiles/ai_profile_command_arms.h"
#include "asset_lifecycle/occlusion_image_command_arms.h"
#include "authoring/authoring_command_arms.h"
#include "authoring/card_authoring_input_arms.h"
#include "cards/card_source_command_arms.h"
#include "collections/collection_command_arms.h"
#include "database/database.h"
#include "deck_merge/deck_merge_command_arms.h"
#include "decks/deck_command_arms.h"
#include "desktop/desktop_command_arms.h"
#include "device_sync/device_sync_command_arms.h"
#include "document_annotations/document_annotation_command_arms.h"
#include "document_figures/document_figure_command_arms.h"
#include "document_generation/document_generation_command_arms.h"
#include "document_generation/flashcard_run_command_arms.h"
#include "document_outline_service/learning_plan_command_arms.h"
#include "document_study_guide_export/study_guide_pdf_command_arms.h"
#include "document_study_guide_generation/study_guide_generation_command_arms.h"
#include "document_study_guides/study_guide_library_command_arms.h"
#include "documents/document_command_arms.h"
#include "documents/document_input_arms.h"
#include "editor_drafts/editor_draft_command_arms.h"
#include "editor_drafts/editor_draft_reconciliation.h"
#include "ipc/diagnostic_command_arms.h"
#include "ipc/dispatch/command_arms.h"
#include "ipc/records/record_decoding_arms.h"
#include "ipc/records/study_input_arms.h"
#include "ipc/records/study_and_ai_input_arms.h"
#include "knowledge/semantic_command_arms.h"
#include "lessons/lesson_command_arms.h"
#include "library_backup/library_backup_command_arms.h"
#include "library_session/library_session_command.h"
#include "notebooks/notebook_pdf_command_arms.h"
#include "practice/practice_command_arms.h"
#include "ruvevidor/deck_package_command_arms.h"
#include "settings/app_info.h"
#include "settings/app_settings_store.h"
#include "speech_input/speech_input_command_arms.h"
#include "startup/app_paths.h"
#include "study_materials/study_target_bundle_arms.h"
#include "study_materials/study_target_command_arms.h"
#include "study_materials/study_target_generation_arms.h"
#include "subjects/subject_command_arms.h"
#include "tutor/tutor_command_arms.h"
#include "ui_checkpoints/ui_checkpoint_command_arms.h"
#include "workload/cancel_commands.h"

namespace tamrel {
namespace {

// The settings and the application-information report sit beside the command layer rather than
// above it, so their arms are registered here.
void register_settings_command_arms(CommandArmRegistry& registry) {
  add_synchronous_arm(registry, "get_settings", CommandStatus::implemented,
                      [](const database::Database& database) { return get_settings(database); },
                      state<database::Database>("database"));
  add_synchronous_arm(
      registry, "save_settings", CommandStatus::implemented,
      [](const database::Database& database, const AppSettingsDto& input) { return save_settings(database, input); },
      state<database::Database>("database"), argument<AppSettingsDto>("input"));
  add_synchronous_arm(
      registry, "get_app_info", CommandStatus::implemented,
      [](const database::Database& database, const AppPaths& paths) { return build_app_info(paths, database); },
      state<database::Database>("database"), state<AppPaths>("paths"));
}

// The two cancel commands of the controls lane.
void register_cancel_command_arms(CommandArmRegistry& registry) {
  add_synchronous_arm(
      registry, "cancel_learning_task", CommandStatus::implemented,
      [](const std::string& operation_id) { return cancel_learning_task(operation_id); },
      argument<std::string>("operationId"));
  add_synchronous_arm(
      registry, "cancel_study_target_bundle", CommandStatus::implemented,
      [](const database::Database& database, const CancelStudyTargetBundleInput& input) {
        return cancel_study_target_bundle(database, input);
      },
      state<database::Database>("database"), argument<CancelStudyTargetBundleInput>("input"));
}

}  // namespace

CommandArmRegistry wire_native_command_arms() {
  CommandArmRegistry registry(native_command_table());
  register_diagnostic_command_arms(registry);
  register_settings_command_arms(registry);
  register_cancel_command_arms(registry);
  register_document_command_arms(registry);
  register_study_target_command_arms(registry);
  register_study_target_generation_arms(registry);
  register_library_session_command_arms(registry);
  register_editor_draft_command_arms(registry);
  register_document_generation_command_arms(registry);
  register_authoring_command_arms(registry);
  register_ai_profile_command_arms(registry);
  register_tutor_command_arms(registry);
  knowledge::register_semantic_command_arms(registry);
  register_ui_checkpoint_command_arms(registry);
  register_speech_input_command_arms(registry);
  register_record_decoding_arms(registry);
  register_study_input_arms(registry);
  register_study_and_ai_input_arms(registry);
  register_collection_command_arms(registry);
  register_document_input_arms(registry);
  register_image_set_command_arms(registry);
  register_card_authoring_input_arms(registry);
  register_card_source_command_arms(registry);
  register_deck_command_arms(registry);
  register_subject_command_arms(registry);
  register_deck_merge_command_arms(registry);
  register_practice_command_arms(registry);
  register_lesson_command_arms(registry);
  register_desktop_command_arms(registry);
  register_device_sync_command_arms(registry);
  register_document_figure_command_arms(registry);
  register_occlusion_image_command_arms(registry);
  register_library_backup_command_arms(registry);
  register_deck_package_command_arms(registry);
  register_study_guide_generation_command_arms(registry);
  register_study_guide_library_command_arms(registry);
  register_learning_plan_command_arms(registry);
  register_study_guide_pdf_command_arms(registry);
  register_study_target_bundle_arms(registry);
  register_notebook_pdf_command_arms(registry);
  register_flashcard_run_command_arms(registry);
  register_document_annotation_command_arms(registry);
  registry.add_interim_arms_for_the_rest();
  return registry;
}

void wire_startup_recovery_steps(ExternalFileRecovery& recovery) {
  register_editor_draft_recovery_step(recovery);
  register_generation_ledger_recovery_step(recovery);
}

}  // namespace tamrel
