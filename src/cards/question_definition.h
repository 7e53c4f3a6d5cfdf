// QuestionDefinition: an interactive question as stored on a note, as far as grading and the
// stored-payload checks read it. Rich content (option content, rationales, explanations, the
// corrected statement) is carried as opaque JSON values. The stored definition's own decoder and
// its validation belong to card authoring; here the records are built in code. Plain data; any
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/json/value.h"

namespace tamrel::cards {

// The seven kinds, in declaration order; the alternatives of QuestionBody follow it.
enum class QuestionKind : std::uint8_t {
  SingleChoice,
  SelectAll,
  TrueFalse,
  Matching,
  Grouping,
  Ordering,
  ImageOcclusion,
};

struct ChoiceOption {
  std::string id;
  json::Value content;
  json::Value rationale;
};

struct RichItem {
  std::string id;
  json::Value content;
};

struct MatchingPair {
  RichItem left;
  RichItem right;
  json::Value rationale;
};

struct GroupedItem {
  RichItem item;
  std::string category_id;
  json::Value rationale;
};

// One target of an image-occlusion question.
struct OcclusionQuestion {
  std::string id;
  json::Value prompt;
  json::Value answer;
  json::Value explanation;
  std::vector<std::string> mask_ids;
  std::string mode;
};

struct SingleChoiceQuestion {
  std::vector<ChoiceOption> options;
  std::string correct_option_id;
  json::Value explanation;
};

struct SelectAllQuestion {
  std::vector<ChoiceOption> options;
  std::vector<std::string> correct_option_ids;
  json::Value explanation;
};

struct TrueFalseQuestion {
  json::Value statement;
  bool correct = false;
  json::Value explanation;
  json::Value corrected_statement;
};

struct MatchingQuestion {
  std::vector<MatchingPair> pairs;
  json::Value explanation;
};

struct GroupingQuestion {
  std::vector<RichItem> categories;
  std::vector<GroupedItem> items;
  json::Value explanation;
};

struct OrderingQuestion {
  std::vector<RichItem> items;
  json::Value explanation;
};

struct ImageOcclusionQuestion {
  std::string image_asset_id;
  std::vector<json::Value> masks;
  std::vector<OcclusionQuestion> questions;
};

using QuestionBody = std::variant<SingleChoiceQuestion, SelectAllQuestion, TrueFalseQuestion, MatchingQuestion,
                                  GroupingQuestion, OrderingQuestion, ImageOcclusionQuestion>;

struct QuestionDefinition {
  std::uint32_t schema_version = 1;
  QuestionBody question;
};

inline QuestionKind question_kind(const QuestionDefinition& definition) {
  return static_cast<QuestionKind>(definition.question.index());
}

}  // namespace tamrel::cards
