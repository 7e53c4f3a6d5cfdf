// Input records of the study-target bundle commands: beginning the bundle of study materials
// (flashcards, a study guide) for a document or a collection, and reading it. The learner's
// instructions are normalised while they are decoded, as for every generation run; the output
// policy's flags default to true and, like the recreate list, refuse null. Plain values; any
// thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "document_generation/generation_instructions.h"
#include "study_materials/study_target_inputs.h"

namespace tamrel {

// What a study target is made from.
enum class StudyTargetKind { document, collection };
constexpr auto describe_json(json::For<StudyTargetKind>) {
  return json::enumeration<StudyTargetKind>(
      "StudyTargetKind", {{StudyTargetKind::document, "document"}, {StudyTargetKind::collection, "collection"}});
}

struct StudyTargetRef {
  StudyTargetKind kind = StudyTargetKind::document;
  std::string id;
  friend bool operator==(const StudyTargetRef&, const StudyTargetRef&) = default;
};
constexpr auto describe_json(json::For<StudyTargetRef>) {
  return json::record<StudyTargetRef>("StudyTargetRef", json::required("kind", &StudyTargetRef::kind),
                                      json::required("id", &StudyTargetRef::id));
}

// Which materials the bundle makes; the empty object, like no policy, asks for both.
struct StudyTargetOutputPolicy {
  bool flashcards = true;
  bool study_guide = true;
  friend bool operator==(const StudyTargetOutputPolicy&, const StudyTargetOutputPolicy&) = default;
};
constexpr auto describe_json(json::For<StudyTargetOutputPolicy>) {
  return json::record<StudyTargetOutputPolicy>("StudyTargetOutputPolicy",
                                               json::defaulted("flashcards", &StudyTargetOutputPolicy::flashcards),
                                               json::defaulted("studyGuide", &StudyTargetOutputPolicy::study_guide));
}

// `begin_study_target_bundle`. Every member after the target may be left off the end of the
// array form.
struct BeginStudyTargetBundleInput {
  std::string operation_id;
  StudyTargetRef target;
  std::optional<std::string> generation_instructions;
  StudyTargetOutputPolicy output_policy;
  std::vector<StudyTargetArtifactKind> recreate_artifacts;
  friend bool operator==(const BeginStudyTargetBundleInput&, const BeginStudyTargetBundleInput&) = default;
};
constexpr auto describe_json(json::For<BeginStudyTargetBundleInput>) {
  using R = BeginStudyTargetBundleInput;
  return json::record<R>(
      "BeginStudyTargetBundleInput", json::required("operationId", &R::operation_id),
      json::required("target", &R::target),
      json::optional_with_default("generationInstructions", &R::generation_instructions)
          .normalised_by(&normalize_generation_instructions),
      json::defaulted("outputPolicy", &R::output_policy), json::defaulted("recreateArtifacts", &R::recreate_artifacts));
}

// `get_study_target_bundle`.
struct GetStudyTargetBundleInput {
  StudyTargetRef target;
  friend bool operator==(const GetStudyTargetBundleInput&, const GetStudyTargetBundleInput&) = default;
};
constexpr auto describe_json(json::For<GetStudyTargetBundleInput>) {
  return json::record<GetStudyTargetBundleInput>("GetStudyTargetBundleInput",
                                                 json::required("target", &GetStudyTargetBundleInput::target));
}

}  // namespace tamrel
