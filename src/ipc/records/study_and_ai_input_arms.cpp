#include "ipc/records/study_and_ai_input_arms.h"

#include "document_generation/flashcard_run_input.h"
#include "ipc/dispatch/command_arms.h"
#include "ipc/records/ai_default_inputs.h"
#include "ipc/records/ai_profile_inputs.h"
#include "ipc/records/card_template_inputs.h"
#include "ipc/records/credential_inputs.h"
#include "ipc/records/generation_policy_input.h"
#include "ipc/records/lesson_lecture_inputs.h"
#include "ipc/records/note_folder_inputs.h"
#include "ipc/records/notebook_inputs.h"
#include "ipc/records/tutor_conversation_inputs.h"

namespace tamrel {

void register_study_and_ai_input_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<CreateCardTemplateInput>(registry, "create_card_template");
  add_decode_only_arm<UpdateCardTemplateInput>(registry, "update_card_template");
  add_decode_only_arm<PreviewTemplateCardsInput>(registry, "preview_template_cards");
  add_decode_only_arm<GenerateTemplateCardsInput>(registry, "generate_cards_from_template");
  add_decode_only_arm<SaveGenerationPolicyInput>(registry, "save_question_generation_policy");

  add_decode_only_arm<CreateNotebookInput>(registry, "create_notebook");
  add_decode_only_arm<NotebookInput>(registry, "get_notebook");
  add_decode_only_arm<NotebookInput>(registry, "delete_notebook");
  add_decode_only_arm<RenameNotebookInput>(registry, "rename_notebook");
  add_decode_only_arm<MoveNotebookToSubjectInput>(registry, "move_notebook_to_subject");
  add_decode_only_arm<AddNotebookPageInput>(registry, "add_notebook_page");
  add_decode_only_arm<NotebookPageInput>(registry, "delete_notebook_page");
  add_decode_only_arm<MoveNotebookPageInput>(registry, "move_notebook_page");
  add_decode_only_arm<ApplyNotebookItemChangesInput>(registry, "apply_notebook_item_changes");
  add_decode_only_arm<CreateNoteFolderInput>(registry, "create_note_folder");
  add_decode_only_arm<RenameNoteFolderInput>(registry, "rename_note_folder");
  add_decode_only_arm<NoteFolderInput>(registry, "delete_note_folder");
  add_decode_only_arm<PutNotebookInFolderInput>(registry, "put_notebook_in_folder");
  add_decode_only_arm<PinNotebookInput>(registry, "pin_notebook");
  add_decode_only_arm<CitationInput>(registry, "get_semantic_source_citation");

  add_decode_only_arm<RenameConversationInput>(registry, "rename_tutor_conversation");
  add_decode_only_arm<MoveConversationInput>(registry, "move_tutor_conversation");
  add_decode_only_arm<SetConversationArchivedInput>(registry, "set_tutor_conversation_archived");
  add_decode_only_arm<ConversationPageInput>(registry, "get_tutor_conversation");
  add_decode_only_arm<DeleteConversationInput>(registry, "delete_tutor_conversation");

  // Asynchronous without admission: a record that does not decode answers "serialization_error".
  add_decode_only_arm<GetLessonSlideDesignsInput>(registry, "get_lesson_slide_designs");
  add_decode_only_arm<PrepareLessonLecturePptxInput>(registry, "prepare_lesson_lecture_pptx");
  add_decode_only_arm<AnswerLessonCheckInput>(registry, "answer_lesson_check");
  add_decode_only_arm<LectureScriptInput>(registry, "get_lesson_lecture_script");
  add_decode_only_arm<AnswerLectureQuestionInput>(registry, "answer_lecture_question");
  add_decode_only_arm<ListSubjectPodcastsInput>(registry, "list_subject_podcasts");
  add_decode_only_arm<PodcastInput>(registry, "get_podcast");
  add_decode_only_arm<PodcastInput>(registry, "delete_podcast");

  add_decode_only_arm<RetryPdfGenerationInput>(registry, "start_document_flashcard_generation");

  add_decode_only_arm<CreateAiProviderProfileInput>(registry, "create_ai_provider_profile");
  add_decode_only_arm<UpdateAiProviderProfileInput>(registry, "update_ai_provider_profile");
  add_decode_only_arm<DeleteAiProviderProfileInput>(registry, "delete_ai_provider_profile");
  add_decode_only_arm<SetAiProviderCredentialInput>(registry, "set_ai_provider_credential");
  add_decode_only_arm<ClearAiProviderCredentialInput>(registry, "clear_ai_provider_credential");
  add_decode_only_arm<SaveOpenRouterSignInInput>(registry, "save_openrouter_sign_in");
  // Asynchronous without admission, like the slide designs.
  add_decode_only_arm<OpenRouterSignInAttemptInput>(registry, "wait_for_openrouter_sign_in");
  add_decode_only_arm<OpenRouterSignInAttemptInput>(registry, "cancel_openrouter_sign_in");
  add_decode_only_arm<SaveEmbeddingOptionsInput>(registry, "save_embedding_options");
  add_decode_only_arm<SetAiTaskDefaultInput>(registry, "set_ai_task_default");
}

}  // namespace tamrel
