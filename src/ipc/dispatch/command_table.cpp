#include "ipc/dispatch/command_table.h"

#include <array>
#include <string>

#include "logging/panic_hook.h"

namespace tamrel {
namespace {

constexpr CommandRow sync_row(std::string_view name, std::string_view domain) {
  return {.name = name, .domain = domain};
}

constexpr CommandRow control_row(std::string_view name, std::string_view domain) {
  return {.name = name, .lane = ExecutorLane::controls, .domain = domain};
}

constexpr CommandRow inline_row(std::string_view name, std::string_view domain) {
  return {.name = name, .kind = CommandKind::inline_arm, .domain = domain};
}

constexpr CommandRow async_row(std::string_view name, std::string_view domain) {
  return {.name = name, .kind = CommandKind::asynchronous, .own_admission = OwnAdmission::ordinary, .domain = domain};
}

constexpr CommandRow async_without_admission_row(std::string_view name, std::string_view domain) {
  return {.name = name, .kind = CommandKind::asynchronous, .domain = domain};
}

constexpr CommandRow async_decoding_in_extraction_row(std::string_view name, std::string_view domain) {
  return {.name = name, .kind = CommandKind::asynchronous, .decodes_input_in_extraction = true, .domain = domain};
}

// The restore runs on the controls lane so that it can be asked for while ordinary work fills
// the commands lane; its task takes the exclusive admission.
constexpr CommandRow restore_async_row(std::string_view name, std::string_view domain) {
  return {.name = name,
          .lane = ExecutorLane::controls,
          .kind = CommandKind::asynchronous,
          .own_admission = OwnAdmission::restore_exclusive,
          .domain = domain};
}

// Owning domains, as the command table groups the commands.
constexpr std::string_view kDiagnosticsSettingsTaskControl = "Diagnostics, settings and task control";
constexpr std::string_view kIPCCommandLayer = "IPC command layer";
constexpr std::string_view kApplicationShellStartUp = "Application shell and start-up";
constexpr std::string_view kDocumentLibraryExternalFiles = "Document library and external files";
constexpr std::string_view kAIProfilesCredentialsProbes = "AI profiles, credentials and probes";
constexpr std::string_view kDocumentOutlineLearningPlan = "Document outline and learning plan";
constexpr std::string_view kStudyGuideGeneration = "Study-guide generation";
constexpr std::string_view kStudyGuideLibraryReading = "Study-guide library and reading";
constexpr std::string_view kStudyGuidePDFCanvas = "Study-guide PDF and canvas";
constexpr std::string_view kCardContentGeneratedCardImport = "Card content and generated card import";
constexpr std::string_view kCardAuthoring = "Card authoring";
constexpr std::string_view kDecksSubjectsDeckMerge = "Decks, subjects and deck merge";
constexpr std::string_view kDocumentCollectionsLibraryOperations = "Document collections and library operations";
constexpr std::string_view kPracticeSchedulingProgress = "Practice, scheduling and progress";
constexpr std::string_view kFlashcardGenerationRunsBackgroundJobs = "Flashcard generation runs and background jobs";
constexpr std::string_view kQuestionAssessment = "Question assessment";
constexpr std::string_view kSemanticIndex = "Semantic index";
constexpr std::string_view kKnowledgeViews = "Knowledge views";
constexpr std::string_view kTutorConversationsContextTurnRunner = "Tutor conversations, context and turn runner";
constexpr std::string_view kTutorOutputFiguresSpeechStorage = "Tutor output, figures, speech and storage";
constexpr std::string_view kLessonsLectures = "Lessons and lectures";
constexpr std::string_view kPodcastsNarrationVoices = "Podcasts, narration and voices";
constexpr std::string_view kStudyTargetsCollectionGuides = "Study targets and collection guides";
constexpr std::string_view kNotebooks = "Notebooks";
constexpr std::string_view kDocumentAnnotationsAnnotatedPDF = "Document annotations and annotated PDF";
constexpr std::string_view kImageSetDocuments = "Image-set documents";
constexpr std::string_view kDocumentFigures = "Document figures";
constexpr std::string_view kManagedAssetsDeletion = "Managed assets and deletion";
constexpr std::string_view kLibraryBackupRestore = "Library backup and restore";
constexpr std::string_view kDeviceSyncPairingTransport = "Device sync pairing and transport";
constexpr std::string_view kDeviceSyncStorePackageMerge = "Device sync store, package and merge";
constexpr std::string_view kDeckPackageExchange = "Deck package exchange";
constexpr std::string_view kDesktopServicesWorkspace = "Desktop services and workspace";

constexpr std::array<CommandRow, 316> kNativeCommandRows{{
    control_row("cancel_learning_task", kDiagnosticsSettingsTaskControl),
    sync_row("flush_diagnostics", kDiagnosticsSettingsTaskControl),
    sync_row("get_diagnostic_configuration", kDiagnosticsSettingsTaskControl),
    sync_row("get_settings", kDiagnosticsSettingsTaskControl),
    sync_row("record_webview_diagnostic", kDiagnosticsSettingsTaskControl),
    sync_row("record_webview_diagnostic_batch", kDiagnosticsSettingsTaskControl),
    sync_row("save_settings", kDiagnosticsSettingsTaskControl),
    sync_row("set_diagnostic_filter", kDiagnosticsSettingsTaskControl),
    inline_row("discard_collection_study_guide_overlay", kIPCCommandLayer),
    inline_row("get_document_generation_progress", kIPCCommandLayer),
    sync_row("get_app_info", kApplicationShellStartUp),
    control_row("get_library_session", kApplicationShellStartUp),
    sync_row("delete_document", kDocumentLibraryExternalFiles),
    sync_row("import_document", kDocumentLibraryExternalFiles),
    sync_row("list_documents", kDocumentLibraryExternalFiles),
    sync_row("open_document_source", kDocumentLibraryExternalFiles),
    async_row("read_document_source_asset", kDocumentLibraryExternalFiles),
    sync_row("release_prepared_export", kDocumentLibraryExternalFiles),
    sync_row("rename_document", kDocumentLibraryExternalFiles),
    sync_row("resolve_document_source_selection", kDocumentLibraryExternalFiles),
    sync_row("set_document_study_ranges", kDocumentLibraryExternalFiles),
    sync_row("start_document_preparation", kDocumentLibraryExternalFiles),
    async_row("stream_publish_prepared_export", kDocumentLibraryExternalFiles),
    sync_row("cancel_openrouter_sign_in", kAIProfilesCredentialsProbes),
    sync_row("clear_ai_provider_credential", kAIProfilesCredentialsProbes),
    sync_row("create_ai_provider_profile", kAIProfilesCredentialsProbes),
    sync_row("delete_ai_provider_profile", kAIProfilesCredentialsProbes),
    sync_row("get_ai_provider_catalog", kAIProfilesCredentialsProbes),
    sync_row("get_ai_provider_probe_result", kAIProfilesCredentialsProbes),
    sync_row("get_ai_provider_profile", kAIProfilesCredentialsProbes),
    sync_row("get_ai_task_defaults", kAIProfilesCredentialsProbes),
    sync_row("get_embedding_options", kAIProfilesCredentialsProbes),
    async_row("list_ai_provider_models", kAIProfilesCredentialsProbes),
    sync_row("list_ai_provider_profiles", kAIProfilesCredentialsProbes),
    async_row("list_embedding_models", kAIProfilesCredentialsProbes),
    sync_row("save_embedding_options", kAIProfilesCredentialsProbes),
    sync_row("save_openrouter_sign_in", kAIProfilesCredentialsProbes),
    sync_row("set_ai_provider_credential", kAIProfilesCredentialsProbes),
    sync_row("set_ai_task_default", kAIProfilesCredentialsProbes),
    sync_row("start_openrouter_sign_in", kAIProfilesCredentialsProbes),
    async_row("test_ai_provider_profile", kAIProfilesCredentialsProbes),
    async_row("test_embedding_profile", kAIProfilesCredentialsProbes),
    sync_row("update_ai_provider_profile", kAIProfilesCredentialsProbes),
    async_without_admission_row("wait_for_openrouter_sign_in", kAIProfilesCredentialsProbes),
    sync_row("get_document_learning_plan", kDocumentOutlineLearningPlan),
    sync_row("get_learning_task_progress", kDocumentOutlineLearningPlan),
    control_row("cancel_document_study_guide_generation", kStudyGuideGeneration),
    async_row("generate_document_study_guide", kStudyGuideGeneration),
    sync_row("list_latest_document_study_guide_jobs", kStudyGuideGeneration),
    sync_row("delete_document_study_guide", kStudyGuideLibraryReading),
    sync_row("discard_document_study_guide_overlay", kStudyGuideLibraryReading),
    sync_row("get_collection_study_guide", kStudyGuideLibraryReading),
    sync_row("get_document_study_guide", kStudyGuideLibraryReading),
    sync_row("get_document_study_guide_reading", kStudyGuideLibraryReading),
    sync_row("list_study_guide_page", kStudyGuideLibraryReading),
    sync_row("open_document_study_guide_section", kStudyGuideLibraryReading),
    sync_row("save_collection_study_guide_overlay", kStudyGuideLibraryReading),
    sync_row("save_document_study_guide_overlay", kStudyGuideLibraryReading),
    sync_row("set_document_study_guide_section_read", kStudyGuideLibraryReading),
    async_decoding_in_extraction_row("get_document_study_guide_canvas", kStudyGuidePDFCanvas),
    async_decoding_in_extraction_row("open_document_study_guide_pdf", kStudyGuidePDFCanvas),
    sync_row("prepare_collection_study_guide_pdf", kStudyGuidePDFCanvas),
    sync_row("prepare_document_study_guide_pdf", kStudyGuidePDFCanvas),
    sync_row("get_card_mark_source", kCardContentGeneratedCardImport),
    sync_row("get_document_marked_cards", kCardContentGeneratedCardImport),
    sync_row("get_document_topic_card_ids", kCardContentGeneratedCardImport),
    sync_row("get_document_topic_card_projection", kCardContentGeneratedCardImport),
    sync_row("import_generated_flashcards", kCardContentGeneratedCardImport),
    sync_row("preview_card_draft", kCardContentGeneratedCardImport),
    sync_row("preview_question_draft", kCardContentGeneratedCardImport),
    sync_row("analyze_bulk_cards", kCardAuthoring),
    sync_row("bulk_create_cards", kCardAuthoring),
    sync_row("bulk_tag_cards", kCardAuthoring),
    sync_row("create_card_note", kCardAuthoring),
    sync_row("create_card_template", kCardAuthoring),
    sync_row("delete_card", kCardAuthoring),
    sync_row("delete_card_template", kCardAuthoring),
    sync_row("delete_cards", kCardAuthoring),
    async_row("draft_mark_question", kCardAuthoring),
    sync_row("find_duplicate_cards", kCardAuthoring),
    sync_row("generate_cards_from_template", kCardAuthoring),
    sync_row("get_card_note", kCardAuthoring),
    sync_row("get_card_template", kCardAuthoring),
    sync_row("get_question_note", kCardAuthoring),
    sync_row("list_card_template_summaries", kCardAuthoring),
    sync_row("list_matching_cards", kCardAuthoring),
    sync_row("list_tags", kCardAuthoring),
    sync_row("preview_template_cards", kCardAuthoring),
    sync_row("release_staged_external_import", kCardAuthoring),
    sync_row("save_question_note", kCardAuthoring),
    sync_row("search_cards", kCardAuthoring),
    async_row("stage_document_clip", kCardAuthoring),
    async_row("stream_select_and_stage_external_import", kCardAuthoring),
    async_row("stream_select_and_stage_external_imports", kCardAuthoring),
    sync_row("update_card_note", kCardAuthoring),
    sync_row("update_card_template", kCardAuthoring),
    sync_row("create_deck", kDecksSubjectsDeckMerge),
    sync_row("create_deck_folder", kDecksSubjectsDeckMerge),
    sync_row("create_subject", kDecksSubjectsDeckMerge),
    sync_row("delete_deck", kDecksSubjectsDeckMerge),
    sync_row("delete_deck_folder", kDecksSubjectsDeckMerge),
    sync_row("delete_subject", kDecksSubjectsDeckMerge),
    sync_row("dismiss_subject_filing_review", kDecksSubjectsDeckMerge),
    sync_row("get_deck", kDecksSubjectsDeckMerge),
    sync_row("get_subject_filing_reviews", kDecksSubjectsDeckMerge),
    sync_row("get_subject_library", kDecksSubjectsDeckMerge),
    sync_row("list_deck_card_summaries", kDecksSubjectsDeckMerge),
    sync_row("list_decks", kDecksSubjectsDeckMerge),
    sync_row("merge_decks", kDecksSubjectsDeckMerge),
    sync_row("move_deck_folder", kDecksSubjectsDeckMerge),
    sync_row("move_deck_in_library", kDecksSubjectsDeckMerge),
    sync_row("move_deck_to_subject", kDecksSubjectsDeckMerge),
    sync_row("move_document_to_subject", kDecksSubjectsDeckMerge),
    sync_row("move_subject", kDecksSubjectsDeckMerge),
    sync_row("rename_subject", kDecksSubjectsDeckMerge),
    sync_row("save_selection_as_deck", kDecksSubjectsDeckMerge),
    sync_row("set_deck_archived", kDecksSubjectsDeckMerge),
    sync_row("set_subject_left_out_documents", kDecksSubjectsDeckMerge),
    sync_row("transfer_cards", kDecksSubjectsDeckMerge),
    sync_row("update_deck", kDecksSubjectsDeckMerge),
    sync_row("update_deck_folder", kDecksSubjectsDeckMerge),
    sync_row("add_document_collection_membership", kDocumentCollectionsLibraryOperations),
    sync_row("apply_material_ink_changes", kDocumentCollectionsLibraryOperations),
    sync_row("create_document_collection", kDocumentCollectionsLibraryOperations),
    sync_row("delete_document_collection", kDocumentCollectionsLibraryOperations),
    sync_row("get_deck_library_organization", kDocumentCollectionsLibraryOperations),
    sync_row("get_document_collection_organization", kDocumentCollectionsLibraryOperations),
    sync_row("get_material_ink", kDocumentCollectionsLibraryOperations),
    sync_row("move_document_collection_membership", kDocumentCollectionsLibraryOperations),
    sync_row("remove_document_collection_membership", kDocumentCollectionsLibraryOperations),
    sync_row("set_document_collection_ranges", kDocumentCollectionsLibraryOperations),
    sync_row("update_document_collection", kDocumentCollectionsLibraryOperations),
    sync_row("apply_schedule_action", kPracticeSchedulingProgress),
    sync_row("check_practice_question_answer", kPracticeSchedulingProgress),
    sync_row("complete_practice_session", kPracticeSchedulingProgress),
    sync_row("get_analytics", kPracticeSchedulingProgress),
    sync_row("get_practice_card_window", kPracticeSchedulingProgress),
    sync_row("get_practice_question_attempt", kPracticeSchedulingProgress),
    sync_row("get_practice_workload", kPracticeSchedulingProgress),
    sync_row("get_progress_activity", kPracticeSchedulingProgress),
    sync_row("get_progress_card_strength", kPracticeSchedulingProgress),
    sync_row("get_progress_filter_options", kPracticeSchedulingProgress),
    sync_row("get_progress_forecast", kPracticeSchedulingProgress),
    sync_row("get_progress_overview", kPracticeSchedulingProgress),
    sync_row("get_progress_question_types", kPracticeSchedulingProgress),
    sync_row("get_progress_sessions", kPracticeSchedulingProgress),
    sync_row("get_progress_subjects", kPracticeSchedulingProgress),
    sync_row("get_progress_topics", kPracticeSchedulingProgress),
    sync_row("get_question_of_the_day", kPracticeSchedulingProgress),
    sync_row("get_recent_practice_reviews", kPracticeSchedulingProgress),
    sync_row("get_review_log", kPracticeSchedulingProgress),
    sync_row("get_session_summary", kPracticeSchedulingProgress),
    sync_row("mark_practice_card_revealed", kPracticeSchedulingProgress),
    sync_row("mark_practice_card_viewed", kPracticeSchedulingProgress),
    async_row("read_practice_occlusion_image", kPracticeSchedulingProgress),
    sync_row("refresh_practice_after_card_edit", kPracticeSchedulingProgress),
    sync_row("remediate_practice_question", kPracticeSchedulingProgress),
    sync_row("resume_practice_session", kPracticeSchedulingProgress),
    sync_row("reveal_practice_question_answer", kPracticeSchedulingProgress),
    sync_row("save_practice_question_answer", kPracticeSchedulingProgress),
    sync_row("start_card_practice", kPracticeSchedulingProgress),
    sync_row("start_selected_practice", kPracticeSchedulingProgress),
    sync_row("submit_practice_question_review", kPracticeSchedulingProgress),
    sync_row("submit_practice_review", kPracticeSchedulingProgress),
    control_row("cancel_document_flashcard_generation", kFlashcardGenerationRunsBackgroundJobs),
    async_row("generate_more_pdf_flashcards", kFlashcardGenerationRunsBackgroundJobs),
    async_row("run_document_flashcard_generation", kFlashcardGenerationRunsBackgroundJobs),
    sync_row("start_document_flashcard_generation", kFlashcardGenerationRunsBackgroundJobs),
    sync_row("get_question_generation_policy", kQuestionAssessment),
    sync_row("save_question_generation_policy", kQuestionAssessment),
    sync_row("clear_semantic_index", kSemanticIndex),
    sync_row("get_semantic_preparation", kSemanticIndex),
    sync_row("list_semantic_scope_choices", kSemanticIndex),
    async_row("prepare_semantic_material", kSemanticIndex),
    async_row("preview_semantic_preparation", kSemanticIndex),
    async_row("search_semantic_material", kSemanticIndex),
    sync_row("get_collection_synthesis", kKnowledgeViews),
    async_row("prepare_collection_synthesis", kKnowledgeViews),
    async_row("refresh_collection_synthesis", kKnowledgeViews),
    sync_row("create_tutor_conversation", kTutorConversationsContextTurnRunner),
    sync_row("create_tutor_project", kTutorConversationsContextTurnRunner),
    sync_row("create_tutor_project_conversation", kTutorConversationsContextTurnRunner),
    sync_row("delete_tutor_conversation", kTutorConversationsContextTurnRunner),
    sync_row("delete_tutor_project", kTutorConversationsContextTurnRunner),
    sync_row("get_tutor_conversation", kTutorConversationsContextTurnRunner),
    sync_row("list_tutor_conversations", kTutorConversationsContextTurnRunner),
    sync_row("list_tutor_projects", kTutorConversationsContextTurnRunner),
    sync_row("move_tutor_conversation", kTutorConversationsContextTurnRunner),
    sync_row("rename_tutor_conversation", kTutorConversationsContextTurnRunner),
    sync_row("set_tutor_conversation_archived", kTutorConversationsContextTurnRunner),
    sync_row("set_tutor_project_archived", kTutorConversationsContextTurnRunner),
    async_row("speak_tutor_reply", kTutorConversationsContextTurnRunner),
    sync_row("update_tutor_project", kTutorConversationsContextTurnRunner),
    sync_row("change_tutor_memory", kTutorOutputFiguresSpeechStorage),
    async_row("draft_tutor_answer_cards", kTutorOutputFiguresSpeechStorage),
    sync_row("get_tutor_figure", kTutorOutputFiguresSpeechStorage),
    sync_row("get_tutor_image_input", kTutorOutputFiguresSpeechStorage),
    sync_row("get_tutor_memory", kTutorOutputFiguresSpeechStorage),
    async_row("send_tutor_turn", kTutorOutputFiguresSpeechStorage),
    sync_row("answer_lecture_question", kLessonsLectures),
    sync_row("answer_lesson_check", kLessonsLectures),
    control_row("cancel_subject_course_writing", kLessonsLectures),
    sync_row("get_lesson", kLessonsLectures),
    sync_row("get_lesson_lecture", kLessonsLectures),
    sync_row("get_lesson_lecture_script", kLessonsLectures),
    async_without_admission_row("get_lesson_slide_designs", kLessonsLectures),
    sync_row("get_subject_course_writing_progress", kLessonsLectures),
    sync_row("list_subject_lessons", kLessonsLectures),
    async_row("narrate_lecture_part", kLessonsLectures),
    async_row("narrate_lesson_step", kLessonsLectures),
    sync_row("prepare_lesson_lecture_pptx", kLessonsLectures),
    sync_row("save_lesson_progress", kLessonsLectures),
    async_row("update_lesson_from_sources", kLessonsLectures),
    async_row("write_lesson_lecture_script", kLessonsLectures),
    async_row("write_subject_course", kLessonsLectures),
    sync_row("delete_podcast", kPodcastsNarrationVoices),
    sync_row("get_podcast", kPodcastsNarrationVoices),
    sync_row("list_subject_podcasts", kPodcastsNarrationVoices),
    async_row("narrate_podcast_turn", kPodcastsNarrationVoices),
    async_row("write_podcast", kPodcastsNarrationVoices),
    sync_row("begin_study_target_bundle", kStudyTargetsCollectionGuides),
    control_row("cancel_study_target_bundle", kStudyTargetsCollectionGuides),
    async_row("compose_study_target_bundle", kStudyTargetsCollectionGuides),
    sync_row("get_document_artifact_job", kStudyTargetsCollectionGuides),
    sync_row("get_study_target_bundle", kStudyTargetsCollectionGuides),
    async_row("write_source_notes", kStudyTargetsCollectionGuides),
    sync_row("add_notebook_page", kNotebooks),
    sync_row("apply_notebook_item_changes", kNotebooks),
    sync_row("create_note_folder", kNotebooks),
    sync_row("create_notebook", kNotebooks),
    sync_row("delete_note_folder", kNotebooks),
    sync_row("delete_notebook", kNotebooks),
    sync_row("delete_notebook_page", kNotebooks),
    sync_row("get_notebook", kNotebooks),
    sync_row("list_document_clips", kNotebooks),
    sync_row("list_note_folders", kNotebooks),
    sync_row("list_notebooks", kNotebooks),
    sync_row("move_notebook_page", kNotebooks),
    sync_row("move_notebook_to_subject", kNotebooks),
    sync_row("pin_notebook", kNotebooks),
    async_row("prepare_notebook_pdf", kNotebooks),
    sync_row("put_notebook_in_folder", kNotebooks),
    sync_row("rename_note_folder", kNotebooks),
    sync_row("rename_notebook", kNotebooks),
    sync_row("apply_document_annotation_changes", kDocumentAnnotationsAnnotatedPDF),
    sync_row("get_document_annotations", kDocumentAnnotationsAnnotatedPDF),
    async_row("get_document_page_text", kDocumentAnnotationsAnnotatedPDF),
    sync_row("get_note_source_citation", kDocumentAnnotationsAnnotatedPDF),
    sync_row("get_semantic_source_citation", kDocumentAnnotationsAnnotatedPDF),
    sync_row("link_card_note_to_annotation", kDocumentAnnotationsAnnotatedPDF),
    sync_row("list_deck_source_citations", kDocumentAnnotationsAnnotatedPDF),
    async_row("prepare_annotated_pdf", kDocumentAnnotationsAnnotatedPDF),
    async_row("render_document_page_tile", kDocumentAnnotationsAnnotatedPDF),
    async_row("amend_image_set", kImageSetDocuments),
    async_row("get_image_set", kImageSetDocuments),
    async_row("get_image_set_preview", kImageSetDocuments),
    sync_row("import_image", kImageSetDocuments),
    async_row("import_image_set", kImageSetDocuments),
    async_row("inspect_image_set", kImageSetDocuments),
    async_row("prepare_image_set", kImageSetDocuments),
    async_row("set_image_set_filters", kImageSetDocuments),
    async_row("stage_image_collection_file", kImageSetDocuments),
    async_row("stage_image_collection_file_chunk", kImageSetDocuments),
    async_row("find_document_figures", kDocumentFigures),
    sync_row("get_document_figures", kDocumentFigures),
    async_row("read_document_figures", kDocumentFigures),
    sync_row("set_document_figure_hidden", kDocumentFigures),
    sync_row("set_document_figures_use_images", kDocumentFigures),
    sync_row("begin_asset_draft", kManagedAssetsDeletion),
    sync_row("cancel_asset_draft", kManagedAssetsDeletion),
    async_row("prepare_occlusion_image", kManagedAssetsDeletion),
    async_row("preview_occlusion_image", kManagedAssetsDeletion),
    sync_row("sync_asset_draft", kManagedAssetsDeletion),
    sync_row("undo_deletion", kManagedAssetsDeletion),
    async_row("prepare_library_backup_async", kLibraryBackupRestore),
    restore_async_row("prepare_library_restore_async", kLibraryBackupRestore),
    control_row("cancel_device_sync_session", kDeviceSyncPairingTransport),
    sync_row("get_device_sync_state", kDeviceSyncPairingTransport),
    sync_row("remove_device_sync_peer", kDeviceSyncPairingTransport),
    sync_row("resolve_device_sync_conflict", kDeviceSyncPairingTransport),
    sync_row("update_device_sync_name", kDeviceSyncPairingTransport),
    sync_row("get_pending_usb_sync_request", kDeviceSyncStorePackageMerge),
    async_row("join_device_pairing", kDeviceSyncStorePackageMerge),
    async_row("reject_usb_device_pairing", kDeviceSyncStorePackageMerge),
    async_row("scan_device_pairing_qr_async", kDeviceSyncStorePackageMerge),
    sync_row("start_device_pairing", kDeviceSyncStorePackageMerge),
    async_row("import_deck", kDeckPackageExchange),
    sync_row("prepare_deck_export", kDeckPackageExchange),
    sync_row("clear_ui_checkpoint", kDesktopServicesWorkspace),
    sync_row("commit_editor_draft", kDesktopServicesWorkspace),
    sync_row("discard_editor_draft", kDesktopServicesWorkspace),
    sync_row("dismiss_incoming_share", kDesktopServicesWorkspace),
    sync_row("get_device_voices", kDesktopServicesWorkspace),
    sync_row("get_home_summary", kDesktopServicesWorkspace),
    control_row("get_platform_capabilities", kDesktopServicesWorkspace),
    sync_row("get_speech_input_status", kDesktopServicesWorkspace),
    sync_row("get_speech_settings", kDesktopServicesWorkspace),
    sync_row("get_ui_checkpoint", kDesktopServicesWorkspace),
    async_row("import_media", kDesktopServicesWorkspace),
    async_row("install_device_voice", kDesktopServicesWorkspace),
    async_row("install_speech_input_model", kDesktopServicesWorkspace),
    sync_row("keep_speech_voice", kDesktopServicesWorkspace),
    sync_row("list_editor_drafts", kDesktopServicesWorkspace),
    sync_row("list_incoming_shares", kDesktopServicesWorkspace),
    sync_row("open_editor_draft", kDesktopServicesWorkspace),
    async_row("read_media_asset", kDesktopServicesWorkspace),
    sync_row("remove_speech_voice", kDesktopServicesWorkspace),
    sync_row("rename_speech_voice", kDesktopServicesWorkspace),
    sync_row("save_editor_draft", kDesktopServicesWorkspace),
    sync_row("save_speech_settings", kDesktopServicesWorkspace),
    sync_row("save_ui_checkpoint", kDesktopServicesWorkspace),
    control_row("set_platform_back_interception", kDesktopServicesWorkspace),
    async_row("share_prepared_export", kDesktopServicesWorkspace),
    sync_row("stage_incoming_share", kDesktopServicesWorkspace),
    async_row("transcribe_speech", kDesktopServicesWorkspace),
    async_row("try_speech_voice", kDesktopServicesWorkspace),
}};

constexpr std::array<std::string_view, 10> kControlCommands{
    "get_library_session",
    "cancel_learning_task",
    "get_platform_capabilities",
    "cancel_device_sync_session",
    "cancel_study_target_bundle",
    "prepare_library_restore_async",
    "cancel_subject_course_writing",
    "set_platform_back_interception",
    "cancel_document_flashcard_generation",
    "cancel_document_study_guide_generation",
};

}  // namespace

std::string_view executor_lane_word(ExecutorLane lane) {
  return lane == ExecutorLane::controls ? "controls" : "commands";
}

std::string_view command_kind_word(CommandKind kind) {
  switch (kind) {
    case CommandKind::synchronous:
      return "sync";
    case CommandKind::asynchronous:
      return "async";
    case CommandKind::inline_arm:
      return "inline";
  }
  return "sync";
}

CommandTable::CommandTable(std::span<const CommandRow> rows) : rows_(rows) {
  index_.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!index_.emplace(rows[i].name, i).second) {
      panic("The command table names `" + std::string(rows[i].name) + "` twice.");
    }
  }
}

const CommandRow* CommandTable::find(std::string_view name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &rows_[found->second];
}

std::optional<std::size_t> CommandTable::index_of(std::string_view name) const {
  const auto found = index_.find(name);
  if (found == index_.end()) return std::nullopt;
  return found->second;
}

ExecutorLane CommandTable::lane_of(std::string_view name) const {
  const CommandRow* row = find(name);
  return row == nullptr ? ExecutorLane::commands : row->lane;
}

const CommandTable& native_command_table() {
  static const CommandTable table(kNativeCommandRows);
  return table;
}

bool is_admission_free_command(std::string_view name) {
  return name == kGetLibrarySessionCommand || name == kPrepareLibraryRestoreCommand;
}

bool is_control_command(std::string_view name) {
  for (const std::string_view control_name : kControlCommands) {
    if (name == control_name) return true;
  }
  return false;
}

}  // namespace tamrel
