// The learner's question-generation policy as `save_question_generation_policy` takes it: which
// question families AI generation may write, a weight per family, the largest number of
// compound items and optional instructions. Every member of the policy has a default (the
// default policy), so the front end sends only what it changes; a given `weights` object
// replaces the default weights whole. The instructions are normalised while they are decoded
// and their refusals fail the record with the normaliser's own message. Plain values and pure
// functions; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "document_generation/generation_instructions.h"

namespace tamrel {

// Declared in wire order; a weight map keeps its entries in this order.
enum class QuestionFamily { recall, single_choice, select_all, true_false, matching, grouping, ordering };
constexpr auto describe_json(json::For<QuestionFamily>) {
  return json::enumeration<QuestionFamily>("QuestionFamily", {{QuestionFamily::recall, "recall"},
                                                              {QuestionFamily::single_choice, "single_choice"},
                                                              {QuestionFamily::select_all, "select_all"},
                                                              {QuestionFamily::true_false, "true_false"},
                                                              {QuestionFamily::matching, "matching"},
                                                              {QuestionFamily::grouping, "grouping"},
                                                              {QuestionFamily::ordering, "ordering"}});
}

using QuestionFamilyWeights = std::map<QuestionFamily, std::uint16_t>;

// A JSON object keyed by family names with u16 weights; a key that names no family is refused
// with the family enumeration's unknown-variant text.
struct QuestionFamilyWeightsCodec {
  template <class Src>
  static bool decode(Src& s, QuestionFamilyWeights& out) {
    const auto& names = json::EnumerationCodec<QuestionFamily>::desc.wire_names;
    json::Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != json::Shape::Object) return s.invalid_type("a map");
    typename Src::ObjectIter it;
    if (!s.begin_object(it)) return false;
    QuestionFamilyWeights weights;
    while (true) {
      bool has = false;
      std::string_view key;
      if (!s.next_key(it, has, key)) return false;
      if (!has) break;
      const auto index = json::find_name(names, key);
      if (!index) return s.fail_in_object(json::unknown_variant(key, names));
      std::uint16_t weight = 0;
      if (!s.with_member(it, [&](auto& member) { return json::Codec<std::uint16_t>::decode(member, weight); })) {
        return false;
      }
      weights.insert_or_assign(json::EnumerationCodec<QuestionFamily>::desc.values[*index], weight);
    }
    if (!s.end_object(it)) return false;
    out = std::move(weights);
    return true;
  }
  static void encode(std::string& out, const QuestionFamilyWeights& weights) {
    out.push_back('{');
    bool first = true;
    for (const auto& [family, weight] : weights) {
      if (!first) out.push_back(',');
      first = false;
      json::append_string(out, json::wire_name(family));
      out.push_back(':');
      json::append_u64(out, weight);
    }
    out.push_back('}');
  }
};

// All seven families in order, weights 50, 10, 10, 2, 15, 10, 3 (together 100), 8 compound
// items, no instructions.
struct GenerationPolicy {
  std::vector<QuestionFamily> allowed_types = {QuestionFamily::recall,   QuestionFamily::single_choice,
                                               QuestionFamily::select_all, QuestionFamily::true_false,
                                               QuestionFamily::matching, QuestionFamily::grouping,
                                               QuestionFamily::ordering};
  QuestionFamilyWeights weights = {{QuestionFamily::recall, 50},     {QuestionFamily::single_choice, 10},
                                   {QuestionFamily::select_all, 10}, {QuestionFamily::true_false, 2},
                                   {QuestionFamily::matching, 15},   {QuestionFamily::grouping, 10},
                                   {QuestionFamily::ordering, 3}};
  std::uint64_t max_compound_items = 8;
  std::optional<std::string> generation_instructions;
  friend bool operator==(const GenerationPolicy&, const GenerationPolicy&) = default;
};
constexpr auto describe_json(json::For<GenerationPolicy>) {
  using R = GenerationPolicy;
  return json::record<R>(
      "GenerationPolicy", json::defaulted("allowedTypes", &R::allowed_types),
      json::defaulted<QuestionFamilyWeightsCodec>("weights", &R::weights),
      json::defaulted("maxCompoundItems", &R::max_compound_items),
      json::optional_with_default("generationInstructions", &R::generation_instructions)
          .normalised_by(&normalize_generation_instructions));
}

// The policy used where the learner has saved none.
GenerationPolicy default_generation_policy();

// `save_question_generation_policy`: the policy and the revision of the stored one it replaces.
struct SaveGenerationPolicyInput {
  std::int64_t revision = 0;
  GenerationPolicy policy;
  friend bool operator==(const SaveGenerationPolicyInput&, const SaveGenerationPolicyInput&) = default;
};
constexpr auto describe_json(json::For<SaveGenerationPolicyInput>) {
  using R = SaveGenerationPolicyInput;
  return json::record<R>("SaveGenerationPolicyInput", json::required("revision", &R::revision),
                         json::required("policy", &R::policy));
}

}  // namespace tamrel
