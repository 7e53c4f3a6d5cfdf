// Input records of the tutor commands: a turn of a conversation (`send_tutor_turn`, with its
// mode, focus and attachments), answer cards drafted from a turn, and a spoken reply. How the
// members combine (a choice with a quiz, attachments with a mode) is the operations' check, not
// the decoder's. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

enum class TutorMode { explain, hint, quiz, answer };
constexpr auto describe_json(json::For<TutorMode>) {
  return json::enumeration<TutorMode>("TutorMode", {{TutorMode::explain, "explain"},
                                                    {TutorMode::hint, "hint"},
                                                    {TutorMode::quiz, "quiz"},
                                                    {TutorMode::answer, "answer"}});
}

// What the tutor is to look at: a card being practised, or a place in a study guide.
struct CardFocus {
  std::optional<std::string> session_id;
  std::string card_id;
  std::int64_t note_revision = 0;
  friend bool operator==(const CardFocus&, const CardFocus&) = default;
};
constexpr auto describe_json(json::For<CardFocus>) {
  return json::record<CardFocus>("CardFocus", json::optional("sessionId", &CardFocus::session_id),
                                 json::required("cardId", &CardFocus::card_id),
                                 json::required("noteRevision", &CardFocus::note_revision));
}
struct GuideFocus {
  std::string document_id;
  std::string guide_id;
  std::optional<std::string> topic_id;
  std::optional<std::string> content_hash;
  friend bool operator==(const GuideFocus&, const GuideFocus&) = default;
};
constexpr auto describe_json(json::For<GuideFocus>) {
  return json::record<GuideFocus>("GuideFocus", json::required("documentId", &GuideFocus::document_id),
                                  json::required("guideId", &GuideFocus::guide_id),
                                  json::optional("topicId", &GuideFocus::topic_id),
                                  json::optional("contentHash", &GuideFocus::content_hash));
}
using TutorFocus = std::variant<CardFocus, GuideFocus>;

// A file the learner attaches to a turn: an image asset, or a named piece of text.
struct ImageAttachment {
  std::string asset_id;
  std::optional<std::string> draft_id;
  friend bool operator==(const ImageAttachment&, const ImageAttachment&) = default;
};
constexpr auto describe_json(json::For<ImageAttachment>) {
  return json::record<ImageAttachment>("ImageAttachment", json::required("assetId", &ImageAttachment::asset_id),
                                       json::optional("draftId", &ImageAttachment::draft_id).omit_when_none());
}
struct TextAttachment {
  std::string name;
  std::string text;
  friend bool operator==(const TextAttachment&, const TextAttachment&) = default;
};
constexpr auto describe_json(json::For<TextAttachment>) {
  return json::record<TextAttachment>("TextAttachment", json::required("name", &TextAttachment::name),
                                      json::required("text", &TextAttachment::text));
}
using TutorAttachmentInput = std::variant<ImageAttachment, TextAttachment>;

}  // namespace tamrel

template <>
struct tamrel::json::Description<tamrel::TutorFocus> {
  static constexpr auto value = tagged<tamrel::TutorFocus>("TutorFocus", "kind", variant<tamrel::CardFocus>("card"),
                                                           variant<tamrel::GuideFocus>("guide"));
};
template <>
struct tamrel::json::Description<tamrel::TutorAttachmentInput> {
  static constexpr auto value = tagged<tamrel::TutorAttachmentInput>(
      "TutorAttachmentInput", "kind", variant<tamrel::ImageAttachment>("image"), variant<tamrel::TextAttachment>("text"));
};

namespace tamrel {

// `send_tutor_turn`. Its encoding is the turn's canonical request text: defaults written as
// explicit values, and a replacement, series link, choice or attachment list only when given.
struct TutorTurnInput {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_revision = 0;
  TutorMode mode = TutorMode::explain;
  std::string text;
  std::optional<TutorFocus> focus;
  std::optional<std::string> profile_id;
  bool include_conversations = false;
  std::optional<std::string> question_id;
  std::optional<std::string> replaces_turn_id;
  std::optional<std::string> after_question_id;
  std::optional<std::uint64_t> choice;
  std::vector<TutorAttachmentInput> attachments;
  friend bool operator==(const TutorTurnInput&, const TutorTurnInput&) = default;
};
constexpr auto describe_json(json::For<TutorTurnInput>) {
  return json::record<TutorTurnInput>(
      "TutorTurnInput", json::required("operationId", &TutorTurnInput::operation_id),
      json::required("conversationId", &TutorTurnInput::conversation_id),
      json::required("expectedRevision", &TutorTurnInput::expected_revision),
      json::required("mode", &TutorTurnInput::mode), json::required("text", &TutorTurnInput::text),
      json::optional("focus", &TutorTurnInput::focus), json::optional("profileId", &TutorTurnInput::profile_id),
      json::defaulted("includeConversations", &TutorTurnInput::include_conversations),
      json::optional("questionId", &TutorTurnInput::question_id),
      json::optional("replacesTurnId", &TutorTurnInput::replaces_turn_id).omit_when_none(),
      json::optional("afterQuestionId", &TutorTurnInput::after_question_id).omit_when_none(),
      json::optional<json::Usize>("choice", &TutorTurnInput::choice).omit_when_none(),
      json::defaulted("attachments", &TutorTurnInput::attachments).omit_when_empty());
}

// `draft_tutor_answer_cards`: cards drafted from a turn's answer.
struct DraftTutorAnswerCardsInput {
  std::string operation_id;
  std::string turn_id;
  friend bool operator==(const DraftTutorAnswerCardsInput&, const DraftTutorAnswerCardsInput&) = default;
};
constexpr auto describe_json(json::For<DraftTutorAnswerCardsInput>) {
  return json::record<DraftTutorAnswerCardsInput>(
      "DraftTutorAnswerCardsInput", json::required("operationId", &DraftTutorAnswerCardsInput::operation_id),
      json::required("turnId", &DraftTutorAnswerCardsInput::turn_id));
}

// `speak_tutor_reply`: one piece of a turn's reply, spoken.
struct SpeakTutorReplyInput {
  std::string turn_id;
  std::uint64_t piece = 0;
  friend bool operator==(const SpeakTutorReplyInput&, const SpeakTutorReplyInput&) = default;
};
constexpr auto describe_json(json::For<SpeakTutorReplyInput>) {
  return json::record<SpeakTutorReplyInput>("SpeakTutorReplyInput",
                                            json::required("turnId", &SpeakTutorReplyInput::turn_id),
                                            json::required<json::Usize>("piece", &SpeakTutorReplyInput::piece));
}

}  // namespace tamrel
