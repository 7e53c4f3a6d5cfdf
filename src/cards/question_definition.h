// QuestionDefinition: an interactive question as stored on a note and in deck files — a format
// version and one body of seven kinds, built from a few member records. Rich content (prompts,
// option content, rationales, explanations, the corrected statement) is a free JSON value the
// codec never looks into; an optional rich value holds JSON null for none, so it is written as
// null and read back from an absent key or null alike.
//
// The codec is strict (unknown keys refused, object or array form, "kind" anywhere in a body)
// and writes members in declared order. A definition and a rectangle may also be built as an
// ordered JSON value (question_definition_value.h) with the same bytes. Which versions, ids and
// rectangles are acceptable is the question validator's business, not the codec's.
// Plain data; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/codec.h"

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

// A rectangle relative to an image whose width and height are each 1.
struct NormalizedRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// How the image is covered while one occlusion question is asked.
enum class OcclusionMode : std::uint8_t { hide_target, hide_all };

struct ChoiceOption {
  std::string id;
  json::Value content;
  json::Value rationale;  // null: none
};

struct RichItem {
  std::string id;
  json::Value content;
};

struct MatchingPair {
  RichItem left;
  RichItem right;
  json::Value rationale;  // null: none
};

struct GroupedItem {
  RichItem item;
  std::string category_id;
  json::Value rationale;  // null: none
};

struct ImageMask {
  std::string id;
  NormalizedRect rect;
};

// One tested part of an image-occlusion question.
struct OcclusionQuestion {
  std::string id;
  json::Value prompt;
  json::Value answer;
  json::Value explanation;  // null: none
  std::vector<std::string> mask_ids;
  OcclusionMode mode = OcclusionMode::hide_target;
};

struct SingleChoiceQuestion {
  json::Value prompt;
  std::vector<ChoiceOption> options;
  std::string correct_option_id;
  json::Value explanation;  // null: none
};

struct SelectAllQuestion {
  json::Value prompt;
  std::vector<ChoiceOption> options;
  std::vector<std::string> correct_option_ids;
  json::Value explanation;  // null: none
};

struct TrueFalseQuestion {
  json::Value statement;
  bool correct = false;
  json::Value explanation;          // null: none
  json::Value corrected_statement;  // null: none
};

struct MatchingQuestion {
  json::Value prompt;
  std::vector<MatchingPair> pairs;
  json::Value explanation;  // null: none
};

struct GroupingQuestion {
  json::Value prompt;
  std::vector<RichItem> categories;
  std::vector<GroupedItem> items;
  json::Value explanation;  // null: none
};

struct OrderingQuestion {
  json::Value prompt;
  std::vector<RichItem> items;
  json::Value explanation;  // null: none
};

// Has no prompt and no explanation of its own: each of its questions carries them.
struct ImageOcclusionQuestion {
  std::string image_asset_id;
  std::vector<ImageMask> masks;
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

// An optional rich value: absent or null reads as JSON null, which is written back as null. In
// the array form its element must be given, like any optional member.
template <class Owner>
constexpr auto optional_rich(std::string_view name, json::Value Owner::*member) {
  return json::Field<Owner, json::Value, json::Codec<json::Value>>{name, member, json::Presence::Optional};
}

constexpr auto describe_json(json::For<NormalizedRect>) {
  return json::record<NormalizedRect>(
      "NormalizedRect", json::required("x", &NormalizedRect::x), json::required("y", &NormalizedRect::y),
      json::required("width", &NormalizedRect::width), json::required("height", &NormalizedRect::height));
}
constexpr auto describe_json(json::For<OcclusionMode>) {
  return json::enumeration<OcclusionMode>(
      "OcclusionMode", {{OcclusionMode::hide_target, "hide_target"}, {OcclusionMode::hide_all, "hide_all"}});
}
}  // namespace tamrel::cards

namespace tamrel::json {

// OcclusionMode reads as its name, or as an object with that name as its only key and null or
// an empty object as the value (the value-less variant form); it is written as its name.
template <>
struct Codec<cards::OcclusionMode> {
  using Names = EnumerationCodec<cards::OcclusionMode>;
  template <class Src>
  static bool decode(Src& s, cards::OcclusionMode& out) {
    return s.decode_keyed(Names::desc.wire_names, [&](std::size_t index, bool has_payload, auto& payload) {
      if (has_payload && !decode_empty_payload(payload)) return false;
      out = Names::desc.values[index];
      return true;
    });
  }
  static void encode(std::string& out, cards::OcclusionMode value) { Names::encode(out, value); }

 private:
  template <class Src>
  static bool decode_empty_payload(Src& s) {
    Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape == Shape::Null) return s.read_null();
    if (shape != Shape::Object) return s.invalid_type("unit");
    typename Src::ObjectIter it;
    if (!s.begin_object(it)) return false;
    bool has = false;
    std::string_view key;
    if (!s.next_key(it, has, key)) return false;
    if (has) return s.fail_in_object("invalid type: map, expected unit");
    return s.end_object(it);
  }
};

}  // namespace tamrel::json

namespace tamrel::cards {

constexpr auto describe_json(json::For<ChoiceOption>) {
  return json::record<ChoiceOption>("ChoiceOption", json::required("id", &ChoiceOption::id),
                                    json::required("content", &ChoiceOption::content),
                                    optional_rich("rationale", &ChoiceOption::rationale));
}
constexpr auto describe_json(json::For<RichItem>) {
  return json::record<RichItem>("RichItem", json::required("id", &RichItem::id),
                                json::required("content", &RichItem::content));
}
constexpr auto describe_json(json::For<MatchingPair>) {
  return json::record<MatchingPair>("MatchingPair", json::required("left", &MatchingPair::left),
                                    json::required("right", &MatchingPair::right),
                                    optional_rich("rationale", &MatchingPair::rationale));
}
constexpr auto describe_json(json::For<GroupedItem>) {
  return json::record<GroupedItem>("GroupedItem", json::required("item", &GroupedItem::item),
                                   json::required("categoryId", &GroupedItem::category_id),
                                   optional_rich("rationale", &GroupedItem::rationale));
}
constexpr auto describe_json(json::For<ImageMask>) {
  return json::record<ImageMask>("ImageMask", json::required("id", &ImageMask::id),
                                 json::required("rect", &ImageMask::rect));
}
constexpr auto describe_json(json::For<OcclusionQuestion>) {
  using R = OcclusionQuestion;
  return json::record<R>("OcclusionQuestion", json::required("id", &R::id), json::required("prompt", &R::prompt),
                         json::required("answer", &R::answer), optional_rich("explanation", &R::explanation),
                         json::required("maskIds", &R::mask_ids), json::required("mode", &R::mode));
}
constexpr auto describe_json(json::For<SingleChoiceQuestion>) {
  using R = SingleChoiceQuestion;
  return json::record<R>(
      "SingleChoiceQuestion", json::required("prompt", &R::prompt), json::required("options", &R::options),
      json::required("correctOptionId", &R::correct_option_id), optional_rich("explanation", &R::explanation));
}
constexpr auto describe_json(json::For<SelectAllQuestion>) {
  using R = SelectAllQuestion;
  return json::record<R>(
      "SelectAllQuestion", json::required("prompt", &R::prompt), json::required("options", &R::options),
      json::required("correctOptionIds", &R::correct_option_ids), optional_rich("explanation", &R::explanation));
}
constexpr auto describe_json(json::For<TrueFalseQuestion>) {
  using R = TrueFalseQuestion;
  return json::record<R>("TrueFalseQuestion", json::required("statement", &R::statement),
                         json::required("correct", &R::correct), optional_rich("explanation", &R::explanation),
                         optional_rich("correctedStatement", &R::corrected_statement));
}
constexpr auto describe_json(json::For<MatchingQuestion>) {
  using R = MatchingQuestion;
  return json::record<R>("MatchingQuestion", json::required("prompt", &R::prompt), json::required("pairs", &R::pairs),
                         optional_rich("explanation", &R::explanation));
}
constexpr auto describe_json(json::For<GroupingQuestion>) {
  using R = GroupingQuestion;
  return json::record<R>("GroupingQuestion", json::required("prompt", &R::prompt),
                         json::required("categories", &R::categories), json::required("items", &R::items),
                         optional_rich("explanation", &R::explanation));
}
constexpr auto describe_json(json::For<OrderingQuestion>) {
  using R = OrderingQuestion;
  return json::record<R>("OrderingQuestion", json::required("prompt", &R::prompt), json::required("items", &R::items),
                         optional_rich("explanation", &R::explanation));
}
constexpr auto describe_json(json::For<ImageOcclusionQuestion>) {
  using R = ImageOcclusionQuestion;
  return json::record<R>("ImageOcclusionQuestion", json::required("imageAssetId", &R::image_asset_id),
                         json::required("masks", &R::masks), json::required("questions", &R::questions));
}
constexpr auto describe_json(json::For<QuestionBody>) {
  return json::tagged<QuestionBody>(
      "QuestionBody", "kind", json::variant<SingleChoiceQuestion>("single_choice", "SingleChoice"),
      json::variant<SelectAllQuestion>("select_all", "SelectAll"),
      json::variant<TrueFalseQuestion>("true_false", "TrueFalse"),
      json::variant<MatchingQuestion>("matching", "Matching"), json::variant<GroupingQuestion>("grouping", "Grouping"),
      json::variant<OrderingQuestion>("ordering", "Ordering"),
      json::variant<ImageOcclusionQuestion>("image_occlusion", "ImageOcclusion"));
}
constexpr auto describe_json(json::For<QuestionDefinition>) {
  return json::record<QuestionDefinition>("QuestionDefinition",
                                          json::required("schemaVersion", &QuestionDefinition::schema_version),
                                          json::required("question", &QuestionDefinition::question));
}

}  // namespace tamrel::cards
