#include "cards/questions/question_identity.h"

#include <algorithm>

#include "base/hash.h"
#include "base/json/writer.h"
#include "base/utf8.h"
#include "cards/content/rich_document.h"
#include "cards/question_definition_value.h"

namespace tamrel::cards {
namespace {

constexpr std::size_t kSearchTextMaxCharacters = 200'000;

std::unexpected<CommandError> question_error(std::string message) {
  return fail("invalid_question", std::move(message));
}

CommandError missing_presentation() { return {"invalid_question", "The question presentation does not exist."}; }

json::Value object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object object;
  for (const auto& [key, value] : members) object.append_unchecked(key, value);
  return json::Value(std::move(object));
}

json::Value choice_identity(const std::vector<ChoiceOption>& options, const auto& is_correct) {
  json::Array list;
  for (const ChoiceOption& option : options) {
    list.push_back(object_of({{"content", option.content}, {"rationale", option.rationale}, {"correct", is_correct(option.id)}}));
  }
  return json::Value(std::move(list));
}

Result<json::Value> identity_content(const SingleChoiceQuestion& q) {
  return object_of({{"prompt", q.prompt},
                    {"options", choice_identity(q.options, [&q](const std::string& id) { return id == q.correct_option_id; })},
                    {"explanation", q.explanation}});
}

Result<json::Value> identity_content(const SelectAllQuestion& q) {
  const auto correct = [&q](const std::string& id) {
    return std::find(q.correct_option_ids.begin(), q.correct_option_ids.end(), id) != q.correct_option_ids.end();
  };
  return object_of({{"prompt", q.prompt}, {"options", choice_identity(q.options, correct)}, {"explanation", q.explanation}});
}

Result<json::Value> identity_content(const TrueFalseQuestion& q) {
  return object_of({{"statement", q.statement},
                    {"correct", q.correct},
                    {"explanation", q.explanation},
                    {"correctedStatement", q.corrected_statement}});
}

Result<json::Value> identity_content(const MatchingQuestion& q) {
  json::Array pairs;
  for (const MatchingPair& pair : q.pairs) {
    pairs.push_back(object_of({{"left", pair.left.content}, {"right", pair.right.content}, {"rationale", pair.rationale}}));
  }
  return object_of({{"prompt", q.prompt}, {"pairs", json::Value(std::move(pairs))}, {"explanation", q.explanation}});
}

Result<json::Value> identity_content(const GroupingQuestion& q) {
  json::Array categories;
  for (const RichItem& category : q.categories) categories.push_back(category.content);
  json::Array items;
  for (const GroupedItem& item : q.items) {
    const auto category = std::find_if(q.categories.begin(), q.categories.end(),
                                       [&item](const RichItem& c) { return c.id == item.category_id; });
    if (category == q.categories.end()) return question_error("A question category is unavailable.");
    items.push_back(object_of({{"content", item.item.content}, {"category", category->content}, {"rationale", item.rationale}}));
  }
  return object_of({{"prompt", q.prompt},
                    {"categories", json::Value(std::move(categories))},
                    {"items", json::Value(std::move(items))},
                    {"explanation", q.explanation}});
}

Result<json::Value> identity_content(const OrderingQuestion& q) {
  json::Array items;
  for (const RichItem& item : q.items) items.push_back(item.content);
  return object_of({{"prompt", q.prompt}, {"items", json::Value(std::move(items))}, {"explanation", q.explanation}});
}

Result<json::Value> identity_content(const ImageOcclusionQuestion& q) {
  json::Array masks;
  for (const ImageMask& mask : q.masks) masks.push_back(normalized_rect_value(mask.rect));
  json::Array questions;
  for (const OcclusionQuestion& question : q.questions) {
    json::Array rectangles;
    for (const std::string& mask_id : question.mask_ids) {
      const auto mask = std::find_if(q.masks.begin(), q.masks.end(), [&mask_id](const ImageMask& m) { return m.id == mask_id; });
      if (mask == q.masks.end()) return question_error("A question mask is unavailable.");
      rectangles.push_back(normalized_rect_value(mask->rect));
    }
    questions.push_back(object_of({{"prompt", question.prompt},
                                   {"answer", question.answer},
                                   {"explanation", question.explanation},
                                   {"mode", question.mode == OcclusionMode::hide_all ? "hide_all" : "hide_target"},
                                   {"rectangles", json::Value(std::move(rectangles))}}));
  }
  return object_of({{"imageAssetId", q.image_asset_id},
                    {"masks", json::Value(std::move(masks))},
                    {"questions", json::Value(std::move(questions))}});
}

std::string plain(const json::Value& value) { return value.is_null() ? std::string() : rich_document_to_plain_text(value); }

void add_optional(std::vector<std::string>& parts, const json::Value& value) {
  if (!value.is_null()) parts.push_back(plain(value));
}

bool has_key(const ValidatedQuestion& question, std::string_view key) {
  const std::vector<std::string> keys = question_presentation_keys(question);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

const OcclusionQuestion* find_occlusion_question(const ImageOcclusionQuestion& q, std::string_view key) {
  for (const OcclusionQuestion& question : q.questions) {
    if (question.id == key) return &question;
  }
  return nullptr;
}

}  // namespace

std::string_view question_kind_name(QuestionKind kind) {
  static constexpr std::string_view kNames[] = {"single_choice", "select_all", "true_false",     "matching",
                                                "grouping",      "ordering",   "image_occlusion"};
  return kNames[static_cast<std::size_t>(kind)];
}

Result<std::string> encode_question_identity(const ValidatedQuestion& question) {
  auto content = std::visit([](const auto& body) { return identity_content(body); }, question.definition.question);
  if (!content) return std::unexpected(content.error());
  const json::Value identity = object_of({{"identityVersion", 1},
                                          {"kind", question_kind_name(question_kind(question.definition))},
                                          {"content", std::move(*content)}});
  return json::write(identity);
}

Result<std::string> question_duplicate_hash(const ValidatedQuestion& question) {
  auto identity = encode_question_identity(question);
  if (!identity) return std::unexpected(identity.error());
  return sha256_hex(*identity);
}

std::vector<std::string> question_presentation_keys(const ValidatedQuestion& question) {
  if (const auto* occlusion = std::get_if<ImageOcclusionQuestion>(&question.definition.question)) {
    std::vector<std::string> keys;
    for (const OcclusionQuestion& q : occlusion->questions) keys.push_back(q.id);
    return keys;
  }
  return {"main"};
}

Result<std::string> question_search_text(const std::vector<std::string>& parts) {
  std::vector<std::string> kept;
  for (const std::string& part : parts) {
    if (!part.empty()) kept.push_back(part);
  }
  std::string text = join(kept, "\n");
  if (utf8::count_scalars(text) > kSearchTextMaxCharacters) {
    return question_error("The question's searchable text is too large.");
  }
  return text;
}

Result<std::pair<std::string, std::string>> question_display_texts(const ValidatedQuestion& question) {
  std::vector<std::string> front;
  std::vector<std::string> back;
  std::visit(
      [&](const auto& q) {
        using T = std::decay_t<decltype(q)>;
        if constexpr (std::is_same_v<T, SingleChoiceQuestion> || std::is_same_v<T, SelectAllQuestion>) {
          front.push_back(plain(q.prompt));
          for (const ChoiceOption& option : q.options) front.push_back(plain(option.content));
          for (const ChoiceOption& option : q.options) add_optional(back, option.rationale);
          add_optional(back, q.explanation);
        } else if constexpr (std::is_same_v<T, TrueFalseQuestion>) {
          front.push_back(plain(q.statement));
          back.push_back(q.correct ? "True" : "False");
          add_optional(back, q.corrected_statement);
          add_optional(back, q.explanation);
        } else if constexpr (std::is_same_v<T, MatchingQuestion>) {
          front.push_back(plain(q.prompt));
          for (const MatchingPair& pair : q.pairs) {
            front.push_back(plain(pair.left.content));
            front.push_back(plain(pair.right.content));
          }
          for (const MatchingPair& pair : q.pairs) add_optional(back, pair.rationale);
          add_optional(back, q.explanation);
        } else if constexpr (std::is_same_v<T, GroupingQuestion>) {
          front.push_back(plain(q.prompt));
          for (const RichItem& category : q.categories) front.push_back(plain(category.content));
          for (const GroupedItem& item : q.items) front.push_back(plain(item.item.content));
          for (const GroupedItem& item : q.items) add_optional(back, item.rationale);
          add_optional(back, q.explanation);
        } else if constexpr (std::is_same_v<T, OrderingQuestion>) {
          front.push_back(plain(q.prompt));
          for (const RichItem& item : q.items) front.push_back(plain(item.content));
          add_optional(back, q.explanation);
        } else {
          for (const OcclusionQuestion& occlusion : q.questions) front.push_back(plain(occlusion.prompt));
          for (const OcclusionQuestion& occlusion : q.questions) {
            back.push_back(plain(occlusion.answer));
            add_optional(back, occlusion.explanation);
          }
        }
      },
      question.definition.question);
  auto front_text = question_search_text(front);
  if (!front_text) return std::unexpected(front_text.error());
  auto back_text = question_search_text(back);
  if (!back_text) return std::unexpected(back_text.error());
  return std::pair{std::move(*front_text), std::move(*back_text)};
}

Result<std::string> question_answer_text(const ValidatedQuestion& question, std::string_view key) {
  if (!has_key(question, key)) return std::unexpected(missing_presentation());
  std::vector<std::string> parts;
  std::visit(
      [&](const auto& q) {
        using T = std::decay_t<decltype(q)>;
        if constexpr (std::is_same_v<T, SingleChoiceQuestion>) {
          for (const ChoiceOption& option : q.options) {
            if (option.id == q.correct_option_id) parts.push_back(plain(option.content));
          }
        } else if constexpr (std::is_same_v<T, SelectAllQuestion>) {
          for (const ChoiceOption& option : q.options) {
            if (std::find(q.correct_option_ids.begin(), q.correct_option_ids.end(), option.id) != q.correct_option_ids.end()) {
              parts.push_back(plain(option.content));
            }
          }
        } else if constexpr (std::is_same_v<T, TrueFalseQuestion>) {
          if (q.correct) {
            parts.push_back("True");
          } else if (q.corrected_statement.is_null()) {
            parts.push_back("False");
          } else {
            parts.push_back("False: " + plain(q.corrected_statement));
          }
        } else if constexpr (std::is_same_v<T, MatchingQuestion>) {
          for (const MatchingPair& pair : q.pairs) parts.push_back(plain(pair.left.content) + " → " + plain(pair.right.content));
        } else if constexpr (std::is_same_v<T, GroupingQuestion>) {
          for (const RichItem& category : q.categories) {
            std::vector<std::string> members;
            for (const GroupedItem& item : q.items) {
              if (item.category_id == category.id) members.push_back(plain(item.item.content));
            }
            parts.push_back(plain(category.content) + ": " + join(members, ", "));
          }
        } else if constexpr (std::is_same_v<T, OrderingQuestion>) {
          std::vector<std::string> items;
          for (const RichItem& item : q.items) items.push_back(plain(item.content));
          parts.push_back(join(items, " → "));
        } else {
          if (const OcclusionQuestion* occlusion = find_occlusion_question(q, key)) parts.push_back(plain(occlusion->answer));
        }
      },
      question.definition.question);
  return join(parts, "; ");
}

Result<std::string> resolve_question_presentation(const QuestionDefinition& definition, std::string_view key) {
  const json::Value* shown = nullptr;
  if (const auto* occlusion = std::get_if<ImageOcclusionQuestion>(&definition.question)) {
    const OcclusionQuestion* target = find_occlusion_question(*occlusion, key);
    if (target == nullptr) return question_error("The image-occlusion target does not exist.");
    shown = &target->prompt;
  } else {
    if (key != "main") return std::unexpected(missing_presentation());
    std::visit(
        [&shown](const auto& q) {
          using T = std::decay_t<decltype(q)>;
          if constexpr (std::is_same_v<T, TrueFalseQuestion>) {
            shown = &q.statement;
          } else if constexpr (!std::is_same_v<T, ImageOcclusionQuestion>) {
            shown = &q.prompt;
          }
        },
        definition.question);
  }
  return question_search_text({plain(*shown)});
}

Result<OcclusionMaskPlan> occlusion_mask_plan(const ValidatedQuestion& question, std::string_view key) {
  const auto* occlusion = std::get_if<ImageOcclusionQuestion>(&question.definition.question);
  if (occlusion == nullptr) return question_error("Only image-occlusion questions have a mask plan.");
  const OcclusionQuestion* target = find_occlusion_question(*occlusion, key);
  if (target == nullptr) return question_error("The image-occlusion target no longer exists.");
  OcclusionMaskPlan plan{occlusion->image_asset_id, target->id, {}, target->mask_ids};
  for (const ImageMask& mask : occlusion->masks) {
    const bool listed = std::find(target->mask_ids.begin(), target->mask_ids.end(), mask.id) != target->mask_ids.end();
    if (target->mode == OcclusionMode::hide_all || listed) plan.covered_masks.push_back(mask);
  }
  return plan;
}

}  // namespace tamrel::cards
