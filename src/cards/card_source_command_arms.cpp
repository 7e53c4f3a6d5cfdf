#include "cards/card_source_command_arms.h"

#include "cards/card_source_inputs.h"
#include "cards/previews/draft_previews.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_card_source_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<GetTopicCardsInput>(registry, "get_document_topic_card_ids");
  add_decode_only_arm<GetTopicCardProjectionInput>(registry, "get_document_topic_card_projection");
  add_decode_only_arm<GetCardMarkSourceInput>(registry, "get_card_mark_source");
  add_decode_only_arm<GetDocumentMarkedCardsInput>(registry, "get_document_marked_cards");
  add_synchronous_arm(
      registry, "preview_card_draft", CommandStatus::implemented,
      [](const PreviewCardDraftInput& input) { return cards::preview_card_draft(input); },
      argument<PreviewCardDraftInput>("input"));
  add_synchronous_arm(
      registry, "preview_question_draft", CommandStatus::implemented,
      [](const PreviewQuestionDraftInput& input) { return cards::preview_question_draft(input); },
      argument<PreviewQuestionDraftInput>("input"));
}

}  // namespace tamrel
