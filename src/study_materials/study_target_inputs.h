// Input records of the study-target commands that start AI work, and the kinds of artifact a
// study-target bundle can recreate. Decoded by the command-input rules; plain values, any
// thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

// An artifact that a study-target bundle produces. Written "study_guide" with an underscore.
enum class StudyTargetArtifactKind { flashcards, study_guide };
constexpr auto describe_json(json::For<StudyTargetArtifactKind>) {
  return json::enumeration<StudyTargetArtifactKind>(
      "StudyTargetArtifactKind",
      {{StudyTargetArtifactKind::flashcards, "flashcards"}, {StudyTargetArtifactKind::study_guide, "study_guide"}});
}

// `write_source_notes`: the learner's request for source notes.
struct WriteSourceNotesInput {
  std::string operation_id;
  std::string prompt;
  friend bool operator==(const WriteSourceNotesInput&, const WriteSourceNotesInput&) = default;
};
constexpr auto describe_json(json::For<WriteSourceNotesInput>) {
  return json::record<WriteSourceNotesInput>("WriteSourceNotesInput",
                                             json::required("operationId", &WriteSourceNotesInput::operation_id),
                                             json::required("prompt", &WriteSourceNotesInput::prompt));
}

// `compose_study_target_bundle`.
struct ComposeStudyTargetBundleInput {
  std::string operation_id;
  friend bool operator==(const ComposeStudyTargetBundleInput&, const ComposeStudyTargetBundleInput&) = default;
};
constexpr auto describe_json(json::For<ComposeStudyTargetBundleInput>) {
  return json::record<ComposeStudyTargetBundleInput>(
      "ComposeStudyTargetBundleInput", json::required("operationId", &ComposeStudyTargetBundleInput::operation_id));
}

}  // namespace tamrel
