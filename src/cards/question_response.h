// QuestionResponse: a learner's answer to one interactive question, one object tagged by its
// member "kind" ("single_choice", "select_all", "true_false", "matching", "grouping",
// "ordering"). Image-occlusion questions are self-assessed and have no response. Decoding is
// strict (exact members, "kind" anywhere in the object); encoding writes "kind" first, then the
// members in declared order, absent optional values as null. Plain data; any thread.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"
#include "cards/question_definition.h"

namespace tamrel::cards {

struct Assignment {
  std::string item_id;
  std::string target_id;
  friend bool operator==(const Assignment&, const Assignment&) = default;
};

struct SingleChoiceResponse {
  std::optional<std::string> selected_option_id;
  friend bool operator==(const SingleChoiceResponse&, const SingleChoiceResponse&) = default;
};

struct SelectAllResponse {
  std::vector<std::string> selected_option_ids;
  friend bool operator==(const SelectAllResponse&, const SelectAllResponse&) = default;
};

struct TrueFalseResponse {
  std::optional<bool> selected;
  friend bool operator==(const TrueFalseResponse&, const TrueFalseResponse&) = default;
};

struct MatchingResponse {
  std::vector<Assignment> assignments;
  friend bool operator==(const MatchingResponse&, const MatchingResponse&) = default;
};

struct GroupingResponse {
  std::vector<Assignment> assignments;
  friend bool operator==(const GroupingResponse&, const GroupingResponse&) = default;
};

struct OrderingResponse {
  std::vector<std::string> ordered_item_ids;
  friend bool operator==(const OrderingResponse&, const OrderingResponse&) = default;
};

// Alternatives in the order of QuestionKind, so a response's kind is its index.
using QuestionResponse = std::variant<SingleChoiceResponse, SelectAllResponse, TrueFalseResponse, MatchingResponse,
                                      GroupingResponse, OrderingResponse>;

inline QuestionKind response_kind(const QuestionResponse& response) {
  return static_cast<QuestionKind>(response.index());
}

constexpr auto describe_json(json::For<Assignment>) {
  return json::record<Assignment>("Assignment", json::required("itemId", &Assignment::item_id),
                                  json::required("targetId", &Assignment::target_id));
}
constexpr auto describe_json(json::For<SingleChoiceResponse>) {
  return json::record<SingleChoiceResponse>(
      "SingleChoiceResponse", json::optional("selectedOptionId", &SingleChoiceResponse::selected_option_id));
}
constexpr auto describe_json(json::For<SelectAllResponse>) {
  return json::record<SelectAllResponse>("SelectAllResponse",
                                         json::required("selectedOptionIds", &SelectAllResponse::selected_option_ids));
}
constexpr auto describe_json(json::For<TrueFalseResponse>) {
  return json::record<TrueFalseResponse>("TrueFalseResponse", json::optional("selected", &TrueFalseResponse::selected));
}
constexpr auto describe_json(json::For<MatchingResponse>) {
  return json::record<MatchingResponse>("MatchingResponse",
                                        json::required("assignments", &MatchingResponse::assignments));
}
constexpr auto describe_json(json::For<GroupingResponse>) {
  return json::record<GroupingResponse>("GroupingResponse",
                                        json::required("assignments", &GroupingResponse::assignments));
}
constexpr auto describe_json(json::For<OrderingResponse>) {
  return json::record<OrderingResponse>("OrderingResponse",
                                        json::required("orderedItemIds", &OrderingResponse::ordered_item_ids));
}
constexpr auto describe_json(json::For<QuestionResponse>) {
  return json::tagged<QuestionResponse>(
      "QuestionResponse", "kind", json::variant<SingleChoiceResponse>("single_choice", "SingleChoice"),
      json::variant<SelectAllResponse>("select_all", "SelectAll"),
      json::variant<TrueFalseResponse>("true_false", "TrueFalse"),
      json::variant<MatchingResponse>("matching", "Matching"), json::variant<GroupingResponse>("grouping", "Grouping"),
      json::variant<OrderingResponse>("ordering", "Ordering"));
}

}  // namespace tamrel::cards
