#include "cards/questions/display_order.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "base/hash.h"
#include "cards/question_errors.h"
#include "cards/questions/question_identity.h"

namespace tamrel::cards {
namespace {

struct Sides {
  std::vector<std::string> items;
  std::vector<std::string> targets;
};

// The identifiers of each side in definition order.
Sides question_sides(const QuestionDefinition& definition) {
  Sides sides;
  std::visit(
      [&sides](const auto& q) {
        using T = std::decay_t<decltype(q)>;
        if constexpr (std::is_same_v<T, SingleChoiceQuestion> || std::is_same_v<T, SelectAllQuestion>) {
          for (const ChoiceOption& option : q.options) sides.items.push_back(option.id);
        } else if constexpr (std::is_same_v<T, MatchingQuestion>) {
          for (const MatchingPair& pair : q.pairs) {
            sides.items.push_back(pair.left.id);
            sides.targets.push_back(pair.right.id);
          }
        } else if constexpr (std::is_same_v<T, GroupingQuestion>) {
          for (const GroupedItem& item : q.items) sides.items.push_back(item.item.id);
          for (const RichItem& category : q.categories) sides.targets.push_back(category.id);
        } else if constexpr (std::is_same_v<T, OrderingQuestion>) {
          for (const RichItem& item : q.items) sides.items.push_back(item.id);
        }
      },
      definition.question);
  return sides;
}

std::vector<std::string> shuffled(const std::vector<std::string>& ids, std::string_view seed, std::string_view label) {
  std::vector<std::tuple<std::string, std::string, std::size_t>> keyed;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::string material(seed);
    material.push_back('\0');
    material.append(label);
    material.push_back('\0');
    material.append(ids[i]);
    keyed.emplace_back(sha256_hex(material), ids[i], i);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> out;
  for (auto& entry : keyed) out.push_back(std::move(std::get<1>(entry)));
  return out;
}

void rotate_left(std::vector<std::string>& list) {
  if (!list.empty()) std::rotate(list.begin(), list.begin() + 1, list.end());
}

Result<void> check_side(const std::vector<std::string>& listed, const std::vector<std::string>& expected) {
  if (listed.size() != expected.size()) {
    return fail("invalid_question", "A displayed order must contain every item exactly once.");
  }
  std::set<std::string_view> seen;
  for (const std::string& id : listed) {
    if (std::find(expected.begin(), expected.end(), id) == expected.end() || !seen.insert(id).second) {
      return std::unexpected(QuestionError::invalid_references());
    }
  }
  return {};
}

json::Value rich_item_value(const std::string& id, const json::Value& content) {
  json::Object item;
  item.append_unchecked("id", id);
  item.append_unchecked("content", content);
  return json::Value(std::move(item));
}

// The listed ids' pieces in listed order; the order has been checked against the question.
template <class T, class Id, class Content>
json::Value pieces_in_order(const std::vector<T>& pieces, const std::vector<std::string>& order, Id id, Content content) {
  json::Array out;
  for (const std::string& listed : order) {
    for (const T& piece : pieces) {
      if (id(piece) == listed) out.push_back(rich_item_value(listed, content(piece)));
    }
  }
  return json::Value(std::move(out));
}

}  // namespace

DisplayOrder shuffle_question_items_and_targets(const QuestionDefinition& definition, std::string_view seed) {
  const Sides sides = question_sides(definition);
  DisplayOrder order{shuffled(sides.items, seed, "items"), shuffled(sides.targets, seed, "targets")};
  if (std::holds_alternative<MatchingQuestion>(definition.question)) {
    const auto& pairs = std::get<MatchingQuestion>(definition.question).pairs;
    bool lined_up = true;
    const std::size_t shown = std::min(order.item_ids.size(), order.target_ids.size());
    for (std::size_t i = 0; i < shown && lined_up; ++i) {
      for (const MatchingPair& pair : pairs) {
        if (pair.left.id == order.item_ids[i]) lined_up = pair.right.id == order.target_ids[i];
      }
    }
    if (lined_up) rotate_left(order.target_ids);
  }
  if (std::holds_alternative<OrderingQuestion>(definition.question) && order.item_ids == sides.items) {
    rotate_left(order.item_ids);
  }
  return order;
}

Result<void> validate_question_display_order(const QuestionDefinition& definition, const DisplayOrder& order) {
  const Sides sides = question_sides(definition);
  if (auto valid = check_side(order.item_ids, sides.items); !valid) return valid;
  return check_side(order.target_ids, sides.targets);
}

Result<json::Value> displayed_question(const QuestionDefinition& definition, const DisplayOrder& order) {
  if (auto valid = validate_question_display_order(definition, order); !valid) return std::unexpected(valid.error());
  if (std::holds_alternative<ImageOcclusionQuestion>(definition.question)) {
    return fail("question_image_not_prepared", "Prepare a managed masked image before displaying this question.");
  }
  json::Object shown;
  shown.append_unchecked("kind", question_kind_name(question_kind(definition)));
  const auto rich_id = [](const RichItem& item) -> const std::string& { return item.id; };
  const auto rich_content = [](const RichItem& item) -> const json::Value& { return item.content; };
  std::visit(
      [&](const auto& q) {
        using T = std::decay_t<decltype(q)>;
        if constexpr (std::is_same_v<T, SingleChoiceQuestion> || std::is_same_v<T, SelectAllQuestion>) {
          shown.append_unchecked("prompt", q.prompt);
          shown.append_unchecked("options", pieces_in_order(
                                                q.options, order.item_ids,
                                                [](const ChoiceOption& o) -> const std::string& { return o.id; },
                                                [](const ChoiceOption& o) -> const json::Value& { return o.content; }));
        } else if constexpr (std::is_same_v<T, TrueFalseQuestion>) {
          shown.append_unchecked("statement", q.statement);
        } else if constexpr (std::is_same_v<T, MatchingQuestion>) {
          shown.append_unchecked("prompt", q.prompt);
          shown.append_unchecked("items", pieces_in_order(
                                              q.pairs, order.item_ids,
                                              [](const MatchingPair& p) -> const std::string& { return p.left.id; },
                                              [](const MatchingPair& p) -> const json::Value& { return p.left.content; }));
          shown.append_unchecked("targets", pieces_in_order(
                                                q.pairs, order.target_ids,
                                                [](const MatchingPair& p) -> const std::string& { return p.right.id; },
                                                [](const MatchingPair& p) -> const json::Value& { return p.right.content; }));
        } else if constexpr (std::is_same_v<T, GroupingQuestion>) {
          shown.append_unchecked("prompt", q.prompt);
          shown.append_unchecked("items", pieces_in_order(
                                              q.items, order.item_ids,
                                              [](const GroupedItem& i) -> const std::string& { return i.item.id; },
                                              [](const GroupedItem& i) -> const json::Value& { return i.item.content; }));
          shown.append_unchecked("categories", pieces_in_order(q.categories, order.target_ids, rich_id, rich_content));
        } else if constexpr (std::is_same_v<T, OrderingQuestion>) {
          shown.append_unchecked("prompt", q.prompt);
          shown.append_unchecked("items", pieces_in_order(q.items, order.item_ids, rich_id, rich_content));
        }
      },
      definition.question);
  return json::Value(std::move(shown));
}

}  // namespace tamrel::cards
