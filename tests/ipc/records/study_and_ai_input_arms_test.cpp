// How the program wires the card-template, generation-policy, notebook, tutor-conversation,
// lesson, flashcard generation start and AI-settings commands: each decodes its own record
// and is decode-only, and each record answers a plain decoding text, never a crash, for a value
// of every JSON kind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "command_wiring.h"
#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {
namespace {

const CommandArmRegistry& wired() {
  static const CommandArmRegistry registry = wire_native_command_arms();
  return registry;
}

struct Wiring {
  std::string_view command;
  std::string_view record;
};

const std::vector<Wiring> kWiring = {
    {"create_card_template", "CreateCardTemplateInput"},
    {"update_card_template", "UpdateCardTemplateInput"},
    {"preview_template_cards", "PreviewTemplateCardsInput"},
    {"generate_cards_from_template", "GenerateTemplateCardsInput"},
    {"save_question_generation_policy", "SaveGenerationPolicyInput"},
    {"create_notebook", "CreateNotebookInput"},
    {"get_notebook", "NotebookInput"},
    {"delete_notebook", "NotebookInput"},
    {"rename_notebook", "RenameNotebookInput"},
    {"move_notebook_to_subject", "MoveNotebookToSubjectInput"},
    {"add_notebook_page", "AddNotebookPageInput"},
    {"delete_notebook_page", "NotebookPageInput"},
    {"move_notebook_page", "MoveNotebookPageInput"},
    {"apply_notebook_item_changes", "ApplyNotebookItemChangesInput"},
    {"create_note_folder", "CreateNoteFolderInput"},
    {"rename_note_folder", "RenameNoteFolderInput"},
    {"delete_note_folder", "NoteFolderInput"},
    {"put_notebook_in_folder", "PutNotebookInFolderInput"},
    {"pin_notebook", "PinNotebookInput"},
    {"get_semantic_source_citation", "CitationInput"},
    {"rename_tutor_conversation", "RenameConversationInput"},
    {"move_tutor_conversation", "MoveConversationInput"},
    {"set_tutor_conversation_archived", "SetConversationArchivedInput"},
    {"get_tutor_conversation", "ConversationPageInput"},
    {"delete_tutor_conversation", "DeleteConversationInput"},
    {"get_lesson_slide_designs", "GetLessonSlideDesignsInput"},
    {"prepare_lesson_lecture_pptx", "PrepareLessonLecturePptxInput"},
    {"answer_lesson_check", "AnswerLessonCheckInput"},
    {"get_lesson_lecture_script", "LectureScriptInput"},
    {"answer_lecture_question", "AnswerLectureQuestionInput"},
    {"list_subject_podcasts", "ListSubjectPodcastsInput"},
    {"get_podcast", "PodcastInput"},
    {"delete_podcast", "PodcastInput"},
    {"start_document_flashcard_generation", "RetryPdfGenerationInput"},
    {"create_ai_provider_profile", "CreateAiProviderProfileInput"},
    {"update_ai_provider_profile", "UpdateAiProviderProfileInput"},
    {"delete_ai_provider_profile", "DeleteAiProviderProfileInput"},
    {"set_ai_provider_credential", "SetAiProviderCredentialInput"},
    {"clear_ai_provider_credential", "ClearAiProviderCredentialInput"},
    {"save_openrouter_sign_in", "SaveOpenRouterSignInInput"},
    {"wait_for_openrouter_sign_in", "OpenRouterSignInAttemptInput"},
    {"cancel_openrouter_sign_in", "OpenRouterSignInAttemptInput"},
    {"save_embedding_options", "SaveEmbeddingOptionsInput"},
    {"set_ai_task_default", "SetAiTaskDefaultInput"},
};

TEST(StudyAndAiInputArms, EachCommandIsDecodeOnlyWithItsOwnRecord) {
  EXPECT_EQ(kWiring.size(), 44u);
  for (const Wiring& w : kWiring) {
    EXPECT_EQ(wired().status_of(w.command), CommandStatus::decode_only) << w.command;
    const InputRecordDeclaration* record = wired().input_records().of_command(w.command);
    ASSERT_NE(record, nullptr) << w.command;
    EXPECT_EQ(record->name, w.record) << w.command;
  }
}

TEST(StudyAndAiInputArms, EveryJsonKindAnswersATypeLengthOrMissingFieldText) {
  const std::vector<std::string_view> kinds = {"null", "true", "0", "-1", "1.5", R"("")", "[]", "{}"};
  for (const Wiring& w : kWiring) {
    const InputRecordDeclaration* record = wired().input_records().of_command(w.command);
    ASSERT_NE(record, nullptr) << w.command;
    for (std::string_view kind : kinds) {
      auto decoded = record->decode(*json::parse(kind));
      if (decoded) {
        ADD_FAILURE() << w.record << " decoded " << kind << " as " << *decoded;
        continue;
      }
      const std::string& message = decoded.error();
      const bool plain = message.starts_with("invalid type: ") || message.starts_with("invalid length ") ||
                         message.starts_with("missing field `");
      EXPECT_TRUE(plain) << w.record << " " << kind << ": " << message;
      if (kind == "null" || kind == "true" || kind == R"("")") {
        EXPECT_TRUE(message.ends_with("expected struct " + std::string(w.record))) << message;
      }
    }
  }
}

}  // namespace
}  // namespace tamrel
