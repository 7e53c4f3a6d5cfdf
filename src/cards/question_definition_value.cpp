#include "cards/question_definition_value.h"

#include <string>
#include <utility>
#include <vector>

namespace tamrel::cards {
namespace {

using json::Object;
using json::Value;

Value strings_value(const std::vector<std::string>& texts) {
  json::Array out;
  out.reserve(texts.size());
  for (const std::string& text : texts) out.emplace_back(text);
  return Value(std::move(out));
}

template <class T, class Build>
Value list_value(const std::vector<T>& elements, Build&& build) {
  json::Array out;
  out.reserve(elements.size());
  for (const T& element : elements) out.push_back(build(element));
  return Value(std::move(out));
}

Value rich_item_value(const RichItem& item) { return Object{{"id", item.id}, {"content", item.content}}; }

Value choice_option_value(const ChoiceOption& option) {
  return Object{{"id", option.id}, {"content", option.content}, {"rationale", option.rationale}};
}

Value matching_pair_value(const MatchingPair& pair) {
  return Object{
      {"left", rich_item_value(pair.left)}, {"right", rich_item_value(pair.right)}, {"rationale", pair.rationale}};
}

Value grouped_item_value(const GroupedItem& item) {
  return Object{{"item", rich_item_value(item.item)}, {"categoryId", item.category_id}, {"rationale", item.rationale}};
}

Value image_mask_value(const ImageMask& mask) {
  return Object{{"id", mask.id}, {"rect", normalized_rect_value(mask.rect)}};
}

Value occlusion_question_value(const OcclusionQuestion& question) {
  return Object{{"id", question.id},
                {"prompt", question.prompt},
                {"answer", question.answer},
                {"explanation", question.explanation},
                {"maskIds", strings_value(question.mask_ids)},
                {"mode", std::string(json::wire_name(question.mode))}};
}

Value body_of(const SingleChoiceQuestion& q) {
  return Object{{"kind", "single_choice"},
                {"prompt", q.prompt},
                {"options", list_value(q.options, choice_option_value)},
                {"correctOptionId", q.correct_option_id},
                {"explanation", q.explanation}};
}
Value body_of(const SelectAllQuestion& q) {
  return Object{{"kind", "select_all"},
                {"prompt", q.prompt},
                {"options", list_value(q.options, choice_option_value)},
                {"correctOptionIds", strings_value(q.correct_option_ids)},
                {"explanation", q.explanation}};
}
Value body_of(const TrueFalseQuestion& q) {
  return Object{{"kind", "true_false"},
                {"statement", q.statement},
                {"correct", q.correct},
                {"explanation", q.explanation},
                {"correctedStatement", q.corrected_statement}};
}
Value body_of(const MatchingQuestion& q) {
  return Object{{"kind", "matching"},
                {"prompt", q.prompt},
                {"pairs", list_value(q.pairs, matching_pair_value)},
                {"explanation", q.explanation}};
}
Value body_of(const GroupingQuestion& q) {
  return Object{{"kind", "grouping"},
                {"prompt", q.prompt},
                {"categories", list_value(q.categories, rich_item_value)},
                {"items", list_value(q.items, grouped_item_value)},
                {"explanation", q.explanation}};
}
Value body_of(const OrderingQuestion& q) {
  return Object{{"kind", "ordering"},
                {"prompt", q.prompt},
                {"items", list_value(q.items, rich_item_value)},
                {"explanation", q.explanation}};
}
Value body_of(const ImageOcclusionQuestion& q) {
  return Object{{"kind", "image_occlusion"},
                {"imageAssetId", q.image_asset_id},
                {"masks", list_value(q.masks, image_mask_value)},
                {"questions", list_value(q.questions, occlusion_question_value)}};
}

}  // namespace

json::Value normalized_rect_value(const NormalizedRect& rect) {
  return Object{{"x", Value::from_f64(rect.x)},
                {"y", Value::from_f64(rect.y)},
                {"width", Value::from_f64(rect.width)},
                {"height", Value::from_f64(rect.height)}};
}

json::Value question_body_value(const QuestionBody& body) {
  return std::visit([](const auto& question) { return body_of(question); }, body);
}

json::Value question_definition_value(const QuestionDefinition& definition) {
  return Object{{"schemaVersion", definition.schema_version}, {"question", question_body_value(definition.question)}};
}

}  // namespace tamrel::cards
