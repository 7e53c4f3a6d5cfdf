// CollectionReduction: the reducer's synthesis of a document collection (a summary, learning
// objectives, one summary per topic and the relationships between topics), and its reader
// validate_collection_reduction. The first step decodes the reply by the command-input rules,
// every record refusing unknown keys; a reply that does not decode is refused with one fixed
// record and its decoding message goes nowhere. Whether the topics and supporting units exist in
// the collection is the synthesis's check after that step. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel::knowledge {

enum class CollectionRelationshipKind { complementary, contrast, contradictory, prerequisite };
constexpr auto describe_json(json::For<CollectionRelationshipKind>) {
  return json::enumeration<CollectionRelationshipKind>(
      "CollectionRelationshipKind", {{CollectionRelationshipKind::complementary, "complementary"},
                                     {CollectionRelationshipKind::contrast, "contrast"},
                                     {CollectionRelationshipKind::contradictory, "contradictory"},
                                     {CollectionRelationshipKind::prerequisite, "prerequisite"}});
}

struct ReductionTopicSummary {
  std::string topic_id;
  std::string summary;
  std::vector<std::string> support_unit_ids;
  friend bool operator==(const ReductionTopicSummary&, const ReductionTopicSummary&) = default;
};
constexpr auto describe_json(json::For<ReductionTopicSummary>) {
  return json::record<ReductionTopicSummary>(
      "ReductionTopicSummary", json::required("topicId", &ReductionTopicSummary::topic_id),
      json::required("summary", &ReductionTopicSummary::summary),
      json::required("supportUnitIds", &ReductionTopicSummary::support_unit_ids));
}

struct ReductionRelationship {
  CollectionRelationshipKind kind = CollectionRelationshipKind::complementary;
  std::vector<std::string> topic_ids;
  std::vector<std::string> support_unit_ids;
  std::string note;
  friend bool operator==(const ReductionRelationship&, const ReductionRelationship&) = default;
};
constexpr auto describe_json(json::For<ReductionRelationship>) {
  return json::record<ReductionRelationship>(
      "ReductionRelationship", json::required("kind", &ReductionRelationship::kind),
      json::required("topicIds", &ReductionRelationship::topic_ids),
      json::required("supportUnitIds", &ReductionRelationship::support_unit_ids),
      json::required("note", &ReductionRelationship::note));
}

struct CollectionReduction {
  std::string summary;
  std::vector<std::string> learning_objectives;
  std::vector<ReductionTopicSummary> topic_summaries;
  std::vector<ReductionRelationship> relationships;
  friend bool operator==(const CollectionReduction&, const CollectionReduction&) = default;
};
constexpr auto describe_json(json::For<CollectionReduction>) {
  return json::record<CollectionReduction>(
      "CollectionReduction", json::required("summary", &CollectionReduction::summary),
      json::required("learningObjectives", &CollectionReduction::learning_objectives),
      json::required("topicSummaries", &CollectionReduction::topic_summaries),
      json::required("relationships", &CollectionReduction::relationships));
}

struct CollectionSynthesisError {
  // "invalid_semantic_content", "Invalid collection synthesis reduction structure."
  static CommandError invalid_reduction_structure();
};

Result<CollectionReduction> validate_collection_reduction(const json::Value& reply);
// The same from the reply's text; text that is not JSON (or nests deeper than 127 levels) gets
// the same refusal.
Result<CollectionReduction> validate_collection_reduction_text(std::string_view reply);

}  // namespace tamrel::knowledge
