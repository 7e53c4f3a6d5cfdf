// Input records of the commands that read cards by where they come from: the cards of a
// document's topics (their identifiers, or the projection of one topic's cards), the mark a
// card's note was made from, and a document's marked cards. Plain values; any thread.
#pragma once

#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// `get_document_topic_card_ids`.
struct GetTopicCardsInput {
  std::string document_id;
  std::vector<std::string> topic_ids;
  friend bool operator==(const GetTopicCardsInput&, const GetTopicCardsInput&) = default;
};
constexpr auto describe_json(json::For<GetTopicCardsInput>) {
  return json::record<GetTopicCardsInput>("GetTopicCardsInput",
                                          json::required("documentId", &GetTopicCardsInput::document_id),
                                          json::required("topicIds", &GetTopicCardsInput::topic_ids));
}

// `get_document_topic_card_projection`.
struct GetTopicCardProjectionInput {
  std::string document_id;
  std::string topic_id;
  friend bool operator==(const GetTopicCardProjectionInput&, const GetTopicCardProjectionInput&) = default;
};
constexpr auto describe_json(json::For<GetTopicCardProjectionInput>) {
  return json::record<GetTopicCardProjectionInput>(
      "GetTopicCardProjectionInput", json::required("documentId", &GetTopicCardProjectionInput::document_id),
      json::required("topicId", &GetTopicCardProjectionInput::topic_id));
}

// `get_card_mark_source`.
struct GetCardMarkSourceInput {
  std::string note_id;
  friend bool operator==(const GetCardMarkSourceInput&, const GetCardMarkSourceInput&) = default;
};
constexpr auto describe_json(json::For<GetCardMarkSourceInput>) {
  return json::record<GetCardMarkSourceInput>("GetCardMarkSourceInput",
                                              json::required("noteId", &GetCardMarkSourceInput::note_id));
}

// `get_document_marked_cards`.
struct GetDocumentMarkedCardsInput {
  std::string document_id;
  friend bool operator==(const GetDocumentMarkedCardsInput&, const GetDocumentMarkedCardsInput&) = default;
};
constexpr auto describe_json(json::For<GetDocumentMarkedCardsInput>) {
  return json::record<GetDocumentMarkedCardsInput>(
      "GetDocumentMarkedCardsInput", json::required("documentId", &GetDocumentMarkedCardsInput::document_id));
}

}  // namespace tamrel
