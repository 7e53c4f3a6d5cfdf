// How a question's pieces are shown to a learner: the display order of its items and targets
// (a seeded shuffle that never shows an ordering question in its answer order or a matching
// question fully lined up), the check of a display order against the question, and the
// learner-facing question in that order, which carries no answer key, rationale or explanation.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "base/json/value.h"
#include "cards/question_definition.h"

namespace tamrel::cards {

struct DisplayOrder {
  std::vector<std::string> item_ids;
  std::vector<std::string> target_ids;
  friend bool operator==(const DisplayOrder&, const DisplayOrder&) = default;
};

constexpr auto describe_json(json::For<DisplayOrder>) {
  return json::record<DisplayOrder>("DisplayOrder", json::required("itemIds", &DisplayOrder::item_ids),
                                    json::required("targetIds", &DisplayOrder::target_ids));
}

// Items and targets sorted by the SHA-256 of (seed, 0, "items"/"targets", 0, id), ties by id
// then position; a fully lined-up matching order rotates its targets, an ordering question in
// answer order rotates its items.
DisplayOrder shuffle_question_items_and_targets(const QuestionDefinition& definition, std::string_view seed);

// Every item and target of the question exactly once.
Result<void> validate_question_display_order(const QuestionDefinition& definition, const DisplayOrder& order);

// The learner-facing question ("kind" first) in the given order; image-occlusion questions are
// shown only through their managed masked image and are refused.
Result<json::Value> displayed_question(const QuestionDefinition& definition, const DisplayOrder& order);

}  // namespace tamrel::cards
