// Input and result records of the two draft previews: `preview_card_draft` (a basic or
// fill-in-the-blank draft, tagged by "cardType") and `preview_question_draft` (a question
// definition text and an optional response to grade). Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"
#include "base/json/value.h"
#include "cards/evaluation.h"
#include "cards/question_response.h"

namespace tamrel {

enum class ClozeMode : std::uint8_t { one_at_a_time, all_together };
constexpr auto describe_json(json::For<ClozeMode>) {
  return json::enumeration<ClozeMode>(
      "ClozeMode", {{ClozeMode::one_at_a_time, "one_at_a_time"}, {ClozeMode::all_together, "all_together"}});
}

// A basic draft: a forward card, and a reverse card when enabled (absent: not enabled).
struct BasicCardDraft {
  json::Value front_doc;
  json::Value back_doc;
  bool reverse_enabled = false;
  friend bool operator==(const BasicCardDraft&, const BasicCardDraft&) = default;
};
constexpr auto describe_json(json::For<BasicCardDraft>) {
  using R = BasicCardDraft;
  return json::record<R>("BasicCardDraft", json::required("frontDoc", &R::front_doc),
                         json::required("backDoc", &R::back_doc), json::defaulted("reverseEnabled", &R::reverse_enabled));
}

// A fill-in-the-blank draft (absent mode: one blank group at a time).
struct ClozeCardDraft {
  std::string cloze_source;
  ClozeMode cloze_mode = ClozeMode::one_at_a_time;
  friend bool operator==(const ClozeCardDraft&, const ClozeCardDraft&) = default;
};
constexpr auto describe_json(json::For<ClozeCardDraft>) {
  using R = ClozeCardDraft;
  return json::record<R>("ClozeCardDraft", json::required("clozeSource", &R::cloze_source),
                         json::defaulted("clozeMode", &R::cloze_mode));
}

// `preview_card_draft`.
using PreviewCardDraftInput = std::variant<BasicCardDraft, ClozeCardDraft>;
constexpr auto describe_json(json::For<PreviewCardDraftInput>) {
  return json::tagged<PreviewCardDraftInput>("PreviewCardDraftInput", "cardType",
                                             json::variant<BasicCardDraft>("basic", "Basic"),
                                             json::variant<ClozeCardDraft>("cloze", "Cloze"));
}

// One card a draft would generate.
struct CardDraftPreview {
  std::string presentation_key;
  std::string presentation_label;
  std::string card_label;
  json::Value front_doc;
  json::Value back_doc;
  std::string front_text;
  std::string back_text;
  friend bool operator==(const CardDraftPreview&, const CardDraftPreview&) = default;
};
constexpr auto describe_json(json::For<CardDraftPreview>) {
  using R = CardDraftPreview;
  return json::record<R>("CardDraftPreview", json::required("presentationKey", &R::presentation_key),
                         json::required("presentationLabel", &R::presentation_label),
                         json::required("cardLabel", &R::card_label), json::required("frontDoc", &R::front_doc),
                         json::required("backDoc", &R::back_doc), json::required("frontText", &R::front_text),
                         json::required("backText", &R::back_text));
}

// `preview_question_draft`: 1 or 2 elements in its array form.
struct PreviewQuestionDraftInput {
  json::JsonText definition_json;
  std::optional<cards::QuestionResponse> response;
  friend bool operator==(const PreviewQuestionDraftInput&, const PreviewQuestionDraftInput&) = default;
};
constexpr auto describe_json(json::For<PreviewQuestionDraftInput>) {
  using R = PreviewQuestionDraftInput;
  return json::record<R>("PreviewQuestionDraftInput", json::required("definitionJson", &R::definition_json),
                         json::optional_with_default("response", &R::response));
}

// The question as a learner meets it, and the grading of the response (null without one).
struct QuestionDraftPreview {
  json::Value question;
  std::optional<cards::Evaluation> evaluation;
};
constexpr auto describe_json(json::For<QuestionDraftPreview>) {
  using R = QuestionDraftPreview;
  return json::record<R>("QuestionDraftPreview", json::required("question", &R::question),
                         json::optional("evaluation", &R::evaluation));
}

}  // namespace tamrel
