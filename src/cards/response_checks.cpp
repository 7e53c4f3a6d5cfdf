#include "cards/response_checks.h"

#include <algorithm>
#include <tuple>

#include "cards/question_errors.h"

namespace tamrel::cards {
namespace {

bool contains(std::span<const std::string> list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The target of the first assignment of `item_id`, none when the item was not placed.
std::optional<std::string> first_target_of(std::span<const Assignment> assignments, std::string_view item_id) {
  for (const Assignment& assignment : assignments) {
    if (assignment.item_id == item_id) return assignment.target_id;
  }
  return std::nullopt;
}

// One "placement" per item, in question order; `describe(item)` gives the item's id, the target
// it belongs to and its rationale.
template <class Item, class Describe>
std::vector<ComponentFeedback> build_placement_feedback(std::span<const Item> items,
                                                        std::span<const Assignment> assignments, std::uint64_t& matched,
                                                        Describe describe) {
  std::vector<ComponentFeedback> components;
  components.reserve(items.size());
  for (const Item& item : items) {
    const auto [item_id, expected_target_id, rationale] = describe(item);
    std::optional<std::string> selected = first_target_of(assignments, *item_id);
    if (selected == *expected_target_id) ++matched;
    components.emplace_back(
        PlacementFeedback{*item_id, std::move(selected), *expected_target_id, rich_content_or_none(*rationale)});
  }
  return components;
}

}  // namespace

Result<std::size_t> check_response_byte_budget(const QuestionResponse& response, std::size_t limit) {
  std::string encoded;
  json::encode_into(encoded, response);
  if (encoded.size() > limit) return std::unexpected(QuestionError::data_exceeds_budget());
  return encoded.size();
}

Result<void> require_available_option(std::string_view option_id, std::span<const ChoiceOption> options) {
  for (const ChoiceOption& option : options) {
    if (option.id == option_id) return {};
  }
  return std::unexpected(QuestionError::unavailable_reference());
}

std::set<std::string> collect_item_ids(std::span<const RichItem> items) {
  std::set<std::string> ids;
  for (const RichItem& item : items) ids.insert(item.id);
  return ids;
}

Result<void> check_response_assignments(std::span<const Assignment> assignments, const std::set<std::string>& items,
                                        const std::set<std::string>& targets, TargetUse target_use) {
  if (assignments.size() > items.size()) return std::unexpected(QuestionError::too_many_assignments());
  std::set<std::string_view> placed_items;
  std::set<std::string_view> used_targets;
  for (const Assignment& assignment : assignments) {
    const bool known = items.contains(assignment.item_id) && targets.contains(assignment.target_id);
    const bool item_repeated = !placed_items.insert(assignment.item_id).second;
    const bool target_repeated = !used_targets.insert(assignment.target_id).second && target_use == TargetUse::OnceOnly;
    if (!known || item_repeated || target_repeated) return std::unexpected(QuestionError::invalid_assignment());
  }
  return {};
}

std::uint64_t count_selected_correct(std::span<const std::string> selected, std::span<const std::string> correct) {
  return static_cast<std::uint64_t>(
      std::count_if(selected.begin(), selected.end(), [&](const std::string& id) { return contains(correct, id); }));
}

std::vector<ComponentFeedback> build_single_choice_feedback(std::span<const ChoiceOption> options,
                                                            const std::optional<std::string>& selected,
                                                            std::string_view correct_option_id) {
  std::vector<ComponentFeedback> components;
  components.reserve(options.size());
  for (const ChoiceOption& option : options) {
    components.emplace_back(ChoiceFeedback{option.id, selected.has_value() && *selected == option.id,
                                           option.id == correct_option_id, rich_content_or_none(option.rationale)});
  }
  return components;
}

std::vector<ComponentFeedback> build_select_all_feedback(std::span<const ChoiceOption> options,
                                                         std::span<const std::string> selected,
                                                         std::span<const std::string> correct) {
  std::vector<ComponentFeedback> components;
  components.reserve(options.size());
  for (const ChoiceOption& option : options) {
    components.emplace_back(ChoiceFeedback{option.id, contains(selected, option.id), contains(correct, option.id),
                                           rich_content_or_none(option.rationale)});
  }
  return components;
}

std::vector<ComponentFeedback> build_matching_feedback(std::span<const MatchingPair> pairs,
                                                       std::span<const Assignment> assignments,
                                                       std::uint64_t& matched) {
  return build_placement_feedback(pairs, assignments, matched, [](const MatchingPair& pair) {
    return std::tuple{&pair.left.id, &pair.right.id, &pair.rationale};
  });
}

std::vector<ComponentFeedback> build_grouping_feedback(std::span<const GroupedItem> items,
                                                       std::span<const Assignment> assignments,
                                                       std::uint64_t& matched) {
  return build_placement_feedback(items, assignments, matched, [](const GroupedItem& item) {
    return std::tuple{&item.item.id, &item.category_id, &item.rationale};
  });
}

std::vector<ComponentFeedback> build_ordering_feedback(std::span<const RichItem> items,
                                                       std::span<const std::string> ordered_item_ids,
                                                       std::uint64_t& matched) {
  std::vector<ComponentFeedback> components;
  components.reserve(items.size());
  for (std::size_t place = 0; place < items.size(); ++place) {
    const auto found = std::find(ordered_item_ids.begin(), ordered_item_ids.end(), items[place].id);
    std::optional<std::uint64_t> selected;
    if (found != ordered_item_ids.end()) {
      selected = static_cast<std::uint64_t>(found - ordered_item_ids.begin());
      if (*selected == place) ++matched;
    }
    components.emplace_back(PositionFeedback{items[place].id, selected, static_cast<std::uint64_t>(place)});
  }
  return components;
}

}  // namespace tamrel::cards
