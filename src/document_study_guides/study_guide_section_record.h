// StudyGuideSectionRecord: one topic section of a study guide as the guide commands answer it, a
// member of DocumentStudyGuide's `sections`, written in member order. The section's content has
// its own writer in study-guide authoring and is held as its encoded JSON; the source locator is
// written by the canonical documents' locator codec. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"
#include "document_canonical/source_locator.h"
#include "document_study_guides/encoded_json.h"

namespace tamrel {

struct StudyGuideSectionRecord {
  std::string topic_id;
  std::optional<std::string> parent_topic_id;
  std::uint64_t sort_index = 0;
  std::string title;
  std::string topic_summary;
  EncodedJson content;
  std::string content_text;
  std::string content_hash;
  document_canonical::SourceLocator source_locator;
  friend bool operator==(const StudyGuideSectionRecord&, const StudyGuideSectionRecord&) = default;
};
constexpr auto describe_json(json::For<StudyGuideSectionRecord>) {
  return json::record<StudyGuideSectionRecord>(
      "StudyGuideSectionRecord", json::required("topicId", &StudyGuideSectionRecord::topic_id),
      json::optional("parentTopicId", &StudyGuideSectionRecord::parent_topic_id),
      json::required("sortIndex", &StudyGuideSectionRecord::sort_index),
      json::required("title", &StudyGuideSectionRecord::title),
      json::required("topicSummary", &StudyGuideSectionRecord::topic_summary),
      json::required("content", &StudyGuideSectionRecord::content),
      json::required("contentText", &StudyGuideSectionRecord::content_text),
      json::required("contentHash", &StudyGuideSectionRecord::content_hash),
      json::required("sourceLocator", &StudyGuideSectionRecord::source_locator));
}

}  // namespace tamrel
