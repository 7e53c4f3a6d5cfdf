// StudyGuideEditorial: the editorial organisation of a study guide (its title and its chapters),
// written as `{"title":…,"chapters":[…]}` inside DocumentStudyGuide. A chapter's own form belongs
// to the editorial pass, so each chapter is held as its encoded JSON. Plain values; any thread.
#pragma once

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "document_study_guides/encoded_json.h"

namespace tamrel {

struct StudyGuideEditorial {
  std::string title;
  std::vector<EncodedJson> chapters;
  friend bool operator==(const StudyGuideEditorial&, const StudyGuideEditorial&) = default;
};
constexpr auto describe_json(json::For<StudyGuideEditorial>) {
  return json::record<StudyGuideEditorial>("StudyGuideEditorial",
                                           json::required("title", &StudyGuideEditorial::title),
                                           json::required("chapters", &StudyGuideEditorial::chapters));
}

}  // namespace tamrel
