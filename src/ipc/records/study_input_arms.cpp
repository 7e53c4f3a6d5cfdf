#include "ipc/records/study_input_arms.h"

#include <optional>

#include "ipc/dispatch/command_arms.h"
#include "ipc/records/card_bulk_inputs.h"
#include "ipc/records/practice_question_inputs.h"
#include "ipc/records/progress_query_inputs.h"
#include "ipc/records/question_note_inputs.h"
#include "ipc/records/tutor_project_inputs.h"

namespace tamrel {

void register_study_input_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<AnalyticsQueryDto>(registry, "get_analytics");
  // The cursor is decoded after the query; absent or null, it is none.
  add_decode_only_arm<ProgressQueryDto>(registry, "get_review_log",
                                        argument<std::optional<ReviewLogCursorDto>>("before"));
  for (const char* view :
       {"get_progress_overview", "get_progress_forecast", "get_progress_card_strength", "get_progress_subjects",
        "get_progress_topics", "get_progress_sessions", "get_progress_question_types"}) {
    add_decode_only_arm<ProgressQueryDto>(registry, view);
  }
  add_decode_only_arm<ListTagsInput>(registry, "list_tags");
  add_decode_only_arm<SearchCardsInput>(registry, "search_cards");
  add_decode_only_arm<SearchCardsInput>(registry, "list_matching_cards");

  add_decode_only_arm<PracticeCardEventInput>(registry, "mark_practice_card_viewed");
  add_decode_only_arm<PracticeCardEventInput>(registry, "mark_practice_card_revealed");
  add_decode_only_arm<SubmitReviewInput>(registry, "submit_practice_review");
  add_decode_only_arm<AttemptIdentityInput>(registry, "get_practice_question_attempt");
  add_decode_only_arm<CheckPracticeAnswerInput>(registry, "check_practice_question_answer");
  add_decode_only_arm<SavePracticeAnswerInput>(registry, "save_practice_question_answer");
  add_decode_only_arm<RevealPracticeQuestionInput>(registry, "reveal_practice_question_answer");
  add_decode_only_arm<RemediationInput>(registry, "remediate_practice_question");
  add_decode_only_arm<SubmitQuestionReviewInput>(registry, "submit_practice_question_review");

  add_decode_only_arm<DuplicateCheckInput>(registry, "find_duplicate_cards");
  add_decode_only_arm<AnalyzeBulkCardsInput>(registry, "analyze_bulk_cards");
  add_decode_only_arm<BulkCreateCardsInput>(registry, "bulk_create_cards");
  add_decode_only_arm<TransferCardsInput>(registry, "transfer_cards");
  add_decode_only_arm<BulkTagCardsInput>(registry, "bulk_tag_cards");

  add_decode_only_arm<SaveQuestionNoteInput>(registry, "save_question_note");

  add_decode_only_arm<CreateTutorProjectInput>(registry, "create_tutor_project");
  add_decode_only_arm<UpdateTutorProjectInput>(registry, "update_tutor_project");
  add_decode_only_arm<SetTutorProjectArchivedInput>(registry, "set_tutor_project_archived");
  add_decode_only_arm<DeleteTutorProjectInput>(registry, "delete_tutor_project");
  add_decode_only_arm<CreateConversationInput>(registry, "create_tutor_conversation");
  add_decode_only_arm<CreateProjectConversationInput>(registry, "create_tutor_project_conversation");
  add_decode_only_arm<ChangeTutorMemoryInput>(registry, "change_tutor_memory");
  add_decode_only_arm<TutorFigureInput>(registry, "get_tutor_figure");
  add_decode_only_arm<TutorImageInputQuery>(registry, "get_tutor_image_input");
}

}  // namespace tamrel
