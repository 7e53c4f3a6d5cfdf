#include "cards/questions/question_validation.h"

#include <cmath>
#include <utility>

#include "base/json/codec.h"
#include "base/json/writer.h"
#include "cards/card_content_checks.h"
#include "cards/content/rich_document.h"
#include "cards/question_errors.h"
#include "database/identifiers.h"

namespace tamrel::cards {
namespace {

constexpr std::size_t kRichFieldMaxDepth = 64;
constexpr std::size_t kRichFieldMaxValues = 100'000;
constexpr std::size_t kRichFieldMaxBytes = 128'000;
constexpr std::size_t kQuestionMaxBytes = 1'000'000;

std::unexpected<CommandError> question_error(std::string message) {
  return fail("invalid_question", std::move(message));
}

Result<void> malformed() { return question_error("The question has an unsupported or malformed structure."); }

Result<void> count_in(std::size_t count, std::size_t low, std::size_t high) {
  if (count < low || count > high) return std::unexpected(QuestionError::unsupported_item_count());
  return {};
}

// Depth and value budget of one rich field, walked with an explicit stack.
Result<void> check_rich_field_budget(const json::Value& root) {
  std::vector<std::pair<const json::Value*, std::size_t>> stack{{&root, 0}};
  std::size_t taken = 0;
  while (!stack.empty()) {
    const auto [value, depth] = stack.back();
    stack.pop_back();
    if (depth > kRichFieldMaxDepth) return question_error("A question field is nested too deeply.");
    const std::size_t known = taken + stack.size() + 1;
    const std::size_t allowance = known >= kRichFieldMaxValues ? 0 : kRichFieldMaxValues - known;
    std::size_t members = 0;
    if (const json::Array* array = value->if_array()) {
      members = array->size();
      if (members > allowance) return question_error("A question field contains too many values.");
      for (const json::Value& element : *array) stack.emplace_back(&element, depth + 1);
    } else if (const json::Object* object = value->if_object()) {
      members = object->size();
      if (members > allowance) return question_error("A question field contains too many values.");
      for (const auto& [key, member] : *object) stack.emplace_back(&member, depth + 1);
    }
    ++taken;
  }
  return {};
}

// The length of the compact form, which is what the byte budgets measure.
std::size_t compact_size(const json::Value& value) { return json::write(value).size(); }

Result<void> optional_field(QuestionValidationContext& context, const json::Value& value) {
  if (value.is_null()) return {};
  return validate_question_rich_field(context, value, false);
}

// Equal JSON values: object members in any order, numbers only of the same kind.
template <class T, class Content>
bool has_equal_contents(const std::vector<T>& items, Content content) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      if (content(items[i]) == content(items[j])) return true;
    }
  }
  return false;
}

Result<void> identical_items() { return question_error("Items on the same side must not have identical content."); }

Result<void> validate_options(QuestionValidationContext& context, const json::Value& prompt,
                              const std::vector<ChoiceOption>& options) {
  if (auto valid = count_in(options.size(), 2, 32); !valid) return valid;
  if (auto valid = validate_question_rich_field(context, prompt, true); !valid) return valid;
  for (const ChoiceOption& option : options) {
    if (auto valid = check_unique_question_items(context, option.id); !valid) return valid;
    if (auto valid = validate_question_rich_field(context, option.content, true); !valid) return valid;
    if (auto valid = optional_field(context, option.rationale); !valid) return valid;
  }
  if (has_equal_contents(options, [](const ChoiceOption& o) -> const json::Value& { return o.content; })) {
    return identical_items();
  }
  return {};
}

bool names_option(const std::vector<ChoiceOption>& options, std::string_view id) {
  for (const ChoiceOption& option : options) {
    if (option.id == id) return true;
  }
  return false;
}

Result<void> validate_body(QuestionValidationContext& context, const SingleChoiceQuestion& q) {
  if (auto valid = validate_options(context, q.prompt, q.options); !valid) return valid;
  if (auto valid = optional_field(context, q.explanation); !valid) return valid;
  if (!names_option(q.options, q.correct_option_id)) return std::unexpected(QuestionError::unavailable_reference());
  return {};
}

Result<void> validate_body(QuestionValidationContext& context, const SelectAllQuestion& q) {
  if (auto valid = validate_options(context, q.prompt, q.options); !valid) return valid;
  if (auto valid = optional_field(context, q.explanation); !valid) return valid;
  if (q.correct_option_ids.size() > q.options.size()) return std::unexpected(QuestionError::unsupported_item_count());
  std::set<std::string_view> seen;
  for (const std::string& id : q.correct_option_ids) {
    if (!names_option(q.options, id) || !seen.insert(id).second) {
      return std::unexpected(QuestionError::invalid_references());
    }
  }
  return {};
}

Result<void> validate_body(QuestionValidationContext& context, const TrueFalseQuestion& q) {
  if (auto valid = validate_question_rich_field(context, q.statement, true); !valid) return valid;
  if (auto valid = optional_field(context, q.explanation); !valid) return valid;
  return optional_field(context, q.corrected_statement);
}

Result<void> validate_rich_item(QuestionValidationContext& context, const RichItem& item) {
  if (auto valid = check_unique_question_items(context, item.id); !valid) return valid;
  return validate_question_rich_field(context, item.content, true);
}

Result<void> validate_body(QuestionValidationContext& context, const MatchingQuestion& q) {
  if (auto valid = count_in(q.pairs.size(), 2, 16); !valid) return valid;
  if (auto valid = validate_question_rich_field(context, q.prompt, true); !valid) return valid;
  for (const MatchingPair& pair : q.pairs) {
    if (auto valid = validate_rich_item(context, pair.left); !valid) return valid;
    if (auto valid = validate_rich_item(context, pair.right); !valid) return valid;
    if (auto valid = optional_field(context, pair.rationale); !valid) return valid;
  }
  if (has_equal_contents(q.pairs, [](const MatchingPair& p) -> const json::Value& { return p.left.content; }) ||
      has_equal_contents(q.pairs, [](const MatchingPair& p) -> const json::Value& { return p.right.content; })) {
    return question_error(
        "Matching requires unique content on each side. Use a grouping question when multiple items share the same "
        "answer.");
  }
  return optional_field(context, q.explanation);
}

Result<void> validate_body(QuestionValidationContext& context, const GroupingQuestion& q) {
  if (auto valid = count_in(q.categories.size(), 2, 8); !valid) return valid;
  if (auto valid = count_in(q.items.size(), 2, 32); !valid) return valid;
  if (auto valid = validate_question_rich_field(context, q.prompt, true); !valid) return valid;
  for (const RichItem& category : q.categories) {
    if (auto valid = validate_rich_item(context, category); !valid) return valid;
  }
  for (const GroupedItem& item : q.items) {
    if (auto valid = validate_rich_item(context, item.item); !valid) return valid;
    bool known = false;
    for (const RichItem& category : q.categories) known = known || category.id == item.category_id;
    if (!known) return std::unexpected(QuestionError::unavailable_reference());
    if (auto valid = optional_field(context, item.rationale); !valid) return valid;
  }
  if (has_equal_contents(q.categories, [](const RichItem& c) -> const json::Value& { return c.content; }) ||
      has_equal_contents(q.items, [](const GroupedItem& i) -> const json::Value& { return i.item.content; })) {
    return identical_items();
  }
  return optional_field(context, q.explanation);
}

Result<void> validate_body(QuestionValidationContext& context, const OrderingQuestion& q) {
  if (auto valid = count_in(q.items.size(), 2, 32); !valid) return valid;
  if (auto valid = validate_question_rich_field(context, q.prompt, true); !valid) return valid;
  for (const RichItem& item : q.items) {
    if (auto valid = validate_rich_item(context, item); !valid) return valid;
  }
  if (has_equal_contents(q.items, [](const RichItem& i) -> const json::Value& { return i.content; })) {
    return identical_items();
  }
  return optional_field(context, q.explanation);
}

bool is_valid_rect(const NormalizedRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) && r.x >= 0 &&
         r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= 1.0 && r.y + r.height <= 1.0;
}

Result<void> validate_body(QuestionValidationContext& context, const ImageOcclusionQuestion& q) {
  if (auto valid = count_in(q.masks.size(), 1, 128); !valid) return valid;
  if (auto valid = count_in(q.questions.size(), 1, 64); !valid) return valid;
  if (auto valid = database::validate_identifier(q.image_asset_id, "question image"); !valid) return valid;
  context.asset_ids.insert(q.image_asset_id);
  for (const ImageMask& mask : q.masks) {
    if (auto valid = check_unique_question_items(context, mask.id); !valid) return valid;
    if (!is_valid_rect(mask.rect)) {
      return question_error("An image mask must be a finite, positive rectangle inside the image.");
    }
  }
  for (const OcclusionQuestion& question : q.questions) {
    if (auto valid = check_unique_question_items(context, question.id); !valid) return valid;
    if (question.mask_ids.empty() || question.mask_ids.size() > q.masks.size()) {
      return std::unexpected(QuestionError::unsupported_item_count());
    }
    std::set<std::string_view> seen;
    for (const std::string& mask_id : question.mask_ids) {
      bool known = false;
      for (const ImageMask& mask : q.masks) known = known || mask.id == mask_id;
      if (!known || !seen.insert(mask_id).second) return std::unexpected(QuestionError::invalid_references());
    }
    if (auto valid = validate_question_rich_field(context, question.prompt, true); !valid) return valid;
    if (auto valid = validate_question_rich_field(context, question.answer, true); !valid) return valid;
    if (auto valid = optional_field(context, question.explanation); !valid) return valid;
  }
  return {};
}

Result<QuestionDefinition> installed_parser(std::string_view text) { return read_and_validate_question_definition(text); }

}  // namespace

Result<void> check_unique_question_items(QuestionValidationContext& context, std::string_view id) {
  if (auto valid = database::validate_identifier(id, "question item"); !valid) return valid;
  if (!context.item_ids.emplace(id).second) return question_error("Question item identities must be unique.");
  return {};
}

Result<void> validate_question_rich_field(QuestionValidationContext& context, const json::Value& value, bool required) {
  if (auto budget = check_rich_field_budget(value); !budget) return budget;
  if (auto valid = check_card_rich_document(value); !valid) return valid;
  const std::size_t size = compact_size(value);
  const std::size_t remaining = context.rich_bytes >= kQuestionMaxBytes ? 0 : kQuestionMaxBytes - context.rich_bytes;
  if (size > std::min(kRichFieldMaxBytes, remaining)) return std::unexpected(QuestionError::data_exceeds_budget());
  context.rich_bytes += size;
  auto assets = validate_rich_document(value);
  if (!assets) return std::unexpected(assets.error());
  if (required && assets->empty() && !rich_document_has_content(value)) {
    return question_error("A required question field is empty.");
  }
  context.asset_ids.insert(assets->begin(), assets->end());
  return {};
}

Result<ValidatedQuestion> validate_question_definition(QuestionDefinition definition) {
  if (definition.schema_version != 1) {
    return fail("unsupported_question_version", "This question version is not supported.");
  }
  QuestionValidationContext context;
  auto valid = std::visit([&context](const auto& body) { return validate_body(context, body); }, definition.question);
  if (!valid) return std::unexpected(valid.error());
  if (json::encode(definition).size() > kQuestionMaxBytes) return std::unexpected(QuestionError::data_exceeds_budget());
  return ValidatedQuestion{std::move(definition), std::vector<std::string>(context.asset_ids.begin(), context.asset_ids.end())};
}

Result<ValidatedQuestion> parse_validated_question(std::string_view text) {
  if (text.size() > kQuestionDefinitionByteBudget) return std::unexpected(QuestionError::definition_exceeds_budget());
  auto decoded = json::decode_text<QuestionDefinition>(text);
  if (!decoded) return std::unexpected(malformed().error());
  return validate_question_definition(std::move(*decoded));
}

Result<QuestionDefinition> read_and_validate_question_definition(std::string_view text) {
  auto validated = parse_validated_question(text);
  if (!validated) return std::unexpected(validated.error());
  return std::move(validated->definition);
}

Result<std::string> encode_validated_question(const QuestionDefinition& definition) {
  auto text = json::encode_exact(definition);
  if (!text) return question_error("The validated question could not be encoded.");
  return std::move(*text);
}

void install_card_content_checks() {
  install_rich_document_check(&check_card_rich_document);
  install_question_definition_parser(&installed_parser);
}

}  // namespace tamrel::cards
