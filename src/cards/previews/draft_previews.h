// The draft previews of the card editor: the cards a basic or fill-in-the-blank draft would
// generate, and an interactive question draft as a learner would meet it (with the grading of
// an answer the author tries). Neither reads nor writes the library. Pure; any thread.
#pragma once

#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "cards/previews/draft_preview_records.h"

namespace tamrel::cards {

// The fixed seed of preview display orders, so a draft always previews in the same order.
inline constexpr std::string_view kAuthorPreviewSeed = "tamrel-author-preview-v1";

Result<std::vector<CardDraftPreview>> preview_card_draft(const PreviewCardDraftInput& input);
Result<QuestionDraftPreview> preview_question_draft(const PreviewQuestionDraftInput& input);

}  // namespace tamrel::cards
