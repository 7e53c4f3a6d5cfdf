#include "cards/previews/draft_previews.h"

#include <fmt/format.h>

#include "cards/cloze/card_presentation.h"
#include "cards/cloze/cloze_markers.h"
#include "cards/content/card_sides.h"
#include "cards/question_grading.h"
#include "cards/questions/display_order.h"
#include "cards/questions/question_validation.h"

namespace tamrel::cards {
namespace {

Result<CardDraftPreview> present(const CardPresentationRequest& request, std::string key, std::string label) {
  auto presentation = resolve_card_presentation(request);
  if (!presentation) return std::unexpected(presentation.error());
  return CardDraftPreview{std::move(key),
                          std::move(label),
                          std::move(presentation->card_label),
                          std::move(presentation->prompt_doc),
                          std::move(presentation->answer_doc),
                          std::move(presentation->prompt_text),
                          std::move(presentation->answer_text)};
}

Result<std::vector<CardDraftPreview>> preview_basic(const BasicCardDraft& draft) {
  auto sides = validate_card_sides(draft.front_doc, draft.back_doc, "", "");
  if (!sides) return std::unexpected(sides.error());
  CardPresentationRequest request;
  request.note_type = "basic";
  request.front_doc = sides->question_json;
  request.back_doc = sides->answer_json;
  request.front_text = sides->question_text;
  request.back_text = sides->answer_text;
  std::vector<CardDraftPreview> previews;
  request.direction = "forward";
  auto forward = present(request, "forward", "Forward");
  if (!forward) return std::unexpected(forward.error());
  previews.push_back(std::move(*forward));
  if (draft.reverse_enabled) {
    request.direction = "reverse";
    auto reverse = present(request, "reverse", "Reverse");
    if (!reverse) return std::unexpected(reverse.error());
    previews.push_back(std::move(*reverse));
  }
  return previews;
}

Result<std::vector<CardDraftPreview>> preview_cloze(const ClozeCardDraft& draft) {
  auto parsed = parse_cloze_markers(draft.cloze_source);
  if (!parsed) return std::unexpected(parsed.error());
  const bool all_together = draft.cloze_mode == ClozeMode::all_together;
  std::vector<std::pair<std::string, std::string>> keys;
  if (all_together) {
    keys.emplace_back("cloze:all", "All blanks");
  } else {
    for (std::size_t i = 0; i < parsed->blank_numbers.size(); ++i) {
      keys.emplace_back(fmt::format("cloze:{}", parsed->blank_numbers[i]), fmt::format("Blank group {}", i + 1));
    }
  }
  CardPresentationRequest request;
  request.direction = "forward";
  request.note_type = "cloze";
  request.cloze_source = draft.cloze_source;
  request.cloze_mode = all_together ? "all_together" : "one_at_a_time";
  std::vector<CardDraftPreview> previews;
  for (auto& [key, label] : keys) {
    request.presentation_key = key;
    auto preview = present(request, std::move(key), std::move(label));
    if (!preview) return std::unexpected(preview.error());
    previews.push_back(std::move(*preview));
  }
  return previews;
}

}  // namespace

Result<std::vector<CardDraftPreview>> preview_card_draft(const PreviewCardDraftInput& input) {
  if (const auto* basic = std::get_if<BasicCardDraft>(&input)) return preview_basic(*basic);
  return preview_cloze(std::get<ClozeCardDraft>(input));
}

Result<QuestionDraftPreview> preview_question_draft(const PreviewQuestionDraftInput& input) {
  auto question = parse_validated_question(input.definition_json.text);
  if (!question) return std::unexpected(question.error());
  const QuestionDefinition& definition = question->definition;
  if (question_kind(definition) == QuestionKind::ImageOcclusion) {
    return fail("question_preview_uses_occlusion_renderer",
                "Image occlusion preview uses the managed masked-image renderer.");
  }
  const DisplayOrder order = shuffle_question_items_and_targets(definition, kAuthorPreviewSeed);
  auto shown = displayed_question(definition, order);
  if (!shown) return std::unexpected(shown.error());
  QuestionDraftPreview preview{std::move(*shown), std::nullopt};
  if (input.response) {
    auto evaluation = evaluate_question_response(definition, *input.response);
    if (!evaluation) return std::unexpected(evaluation.error());
    preview.evaluation = std::move(*evaluation);
  }
  return preview;
}

}  // namespace tamrel::cards
