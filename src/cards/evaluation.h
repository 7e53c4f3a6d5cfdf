// Evaluation: the grading of one learner response against a captured question — a verdict, how
// many required parts were answered as expected, one feedback component per option or item in
// the question's order, and the question's explanation. It is frozen inside a checked attempt's
// checkpoint and compared member by member when a checkpoint is read again, so its JSON form is
// exact: members in declared order, optional values written as null, an absent optional member
// read as none; counts and positions are sizes ("usize" in failure texts). Rich content
// (rationales, the corrected statement, the explanation) is opaque JSON; a JSON null there means
// none. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"

namespace tamrel::cards {

enum class Verdict : std::uint8_t { Correct, Incorrect, Incomplete };

struct ChoiceFeedback {
  std::string item_id;
  bool selected = false;
  bool expected = false;
  std::optional<json::Value> rationale;
  friend bool operator==(const ChoiceFeedback&, const ChoiceFeedback&) = default;
};

struct BooleanFeedback {
  std::optional<bool> selected;
  bool expected = false;
  std::optional<json::Value> corrected_statement;
  friend bool operator==(const BooleanFeedback&, const BooleanFeedback&) = default;
};

struct PlacementFeedback {
  std::string item_id;
  std::optional<std::string> selected_target_id;
  std::string expected_target_id;
  std::optional<json::Value> rationale;
  friend bool operator==(const PlacementFeedback&, const PlacementFeedback&) = default;
};

struct PositionFeedback {
  std::string item_id;
  std::optional<std::uint64_t> selected_position;
  std::uint64_t expected_position = 0;
  friend bool operator==(const PositionFeedback&, const PositionFeedback&) = default;
};

using ComponentFeedback = std::variant<ChoiceFeedback, BooleanFeedback, PlacementFeedback, PositionFeedback>;

struct Evaluation {
  std::uint32_t grading_policy_version = 1;
  Verdict verdict = Verdict::Incomplete;
  std::uint64_t matched_count = 0;
  std::uint64_t required_count = 0;
  std::vector<ComponentFeedback> components;
  std::optional<json::Value> explanation;
  friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

// Rich content copied from a question: a JSON null is no content.
inline std::optional<json::Value> rich_content_or_none(const json::Value& content) {
  if (content.is_null()) return std::nullopt;
  return content;
}

constexpr auto describe_json(json::For<Verdict>) {
  return json::enumeration<Verdict>(
      "Verdict",
      {{Verdict::Correct, "correct"}, {Verdict::Incorrect, "incorrect"}, {Verdict::Incomplete, "incomplete"}});
}
constexpr auto describe_json(json::For<ChoiceFeedback>) {
  return json::record<ChoiceFeedback>("ChoiceFeedback", json::required("itemId", &ChoiceFeedback::item_id),
                                      json::required("selected", &ChoiceFeedback::selected),
                                      json::required("expected", &ChoiceFeedback::expected),
                                      json::optional("rationale", &ChoiceFeedback::rationale));
}
constexpr auto describe_json(json::For<BooleanFeedback>) {
  return json::record<BooleanFeedback>("BooleanFeedback", json::optional("selected", &BooleanFeedback::selected),
                                       json::required("expected", &BooleanFeedback::expected),
                                       json::optional("correctedStatement", &BooleanFeedback::corrected_statement));
}
constexpr auto describe_json(json::For<PlacementFeedback>) {
  return json::record<PlacementFeedback>("PlacementFeedback", json::required("itemId", &PlacementFeedback::item_id),
                                         json::optional("selectedTargetId", &PlacementFeedback::selected_target_id),
                                         json::required("expectedTargetId", &PlacementFeedback::expected_target_id),
                                         json::optional("rationale", &PlacementFeedback::rationale));
}
constexpr auto describe_json(json::For<PositionFeedback>) {
  return json::record<PositionFeedback>("PositionFeedback", json::required("itemId", &PositionFeedback::item_id),
                                        json::optional<json::Usize>("selectedPosition", &PositionFeedback::selected_position),
                                        json::required<json::Usize>("expectedPosition", &PositionFeedback::expected_position));
}
constexpr auto describe_json(json::For<ComponentFeedback>) {
  return json::tagged<ComponentFeedback>("ComponentFeedback", "kind", json::variant<ChoiceFeedback>("choice", "Choice"),
                                         json::variant<BooleanFeedback>("boolean", "Boolean"),
                                         json::variant<PlacementFeedback>("placement", "Placement"),
                                         json::variant<PositionFeedback>("position", "Position"));
}
constexpr auto describe_json(json::For<Evaluation>) {
  return json::record<Evaluation>(
      "Evaluation", json::required("gradingPolicyVersion", &Evaluation::grading_policy_version),
      json::required("verdict", &Evaluation::verdict), json::required<json::Usize>("matchedCount", &Evaluation::matched_count),
      json::required<json::Usize>("requiredCount", &Evaluation::required_count),
      json::required("components", &Evaluation::components), json::optional("explanation", &Evaluation::explanation));
}

}  // namespace tamrel::cards
