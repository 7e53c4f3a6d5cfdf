// StudyGuideOverview: the overview of a document's study guide (a summary, learning objectives
// and key concepts), written in that order as a member of DocumentStudyGuide. Plain values; any
// thread.
#pragma once

#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct StudyGuideOverview {
  std::string summary;
  std::vector<std::string> learning_objectives;
  std::vector<std::string> key_concepts;
  friend bool operator==(const StudyGuideOverview&, const StudyGuideOverview&) = default;
};
constexpr auto describe_json(json::For<StudyGuideOverview>) {
  return json::record<StudyGuideOverview>(
      "StudyGuideOverview", json::required("summary", &StudyGuideOverview::summary),
      json::required("learningObjectives", &StudyGuideOverview::learning_objectives),
      json::required("keyConcepts", &StudyGuideOverview::key_concepts));
}

}  // namespace tamrel
