// StudyGuideOverlayRecord: one learner overlay of a document's study guide (a note, a content
// override or a highlight) as the guide commands answer it, a member of DocumentStudyGuide's
// `overlays`, written in member order with absent values as null. Its kind is the
// StudyGuideOverlayKind that the overlay inputs take; StudyGuideOverlayState is the closed list of
// its states. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"
#include "document_study_guides/study_guide_overlay_inputs.h"

namespace tamrel {

enum class StudyGuideOverlayState { active, conflicted, discarded };
constexpr auto describe_json(json::For<StudyGuideOverlayState>) {
  return json::enumeration<StudyGuideOverlayState>("StudyGuideOverlayState",
                                                   {{StudyGuideOverlayState::active, "active"},
                                                    {StudyGuideOverlayState::conflicted, "conflicted"},
                                                    {StudyGuideOverlayState::discarded, "discarded"}});
}

struct StudyGuideOverlayRecord {
  std::string id;
  std::string document_id;
  std::optional<std::string> guide_id;
  std::optional<std::string> topic_id;
  StudyGuideOverlayKind overlay_kind = StudyGuideOverlayKind::guide_note;
  std::optional<std::string> base_content_hash;
  json::Value rich_doc;
  std::string plain_text;
  StudyGuideOverlayState state = StudyGuideOverlayState::active;
  std::int64_t revision = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  friend bool operator==(const StudyGuideOverlayRecord&, const StudyGuideOverlayRecord&) = default;
};
constexpr auto describe_json(json::For<StudyGuideOverlayRecord>) {
  return json::record<StudyGuideOverlayRecord>(
      "StudyGuideOverlayRecord", json::required("id", &StudyGuideOverlayRecord::id),
      json::required("documentId", &StudyGuideOverlayRecord::document_id),
      json::optional("guideId", &StudyGuideOverlayRecord::guide_id),
      json::optional("topicId", &StudyGuideOverlayRecord::topic_id),
      json::required("overlayKind", &StudyGuideOverlayRecord::overlay_kind),
      json::optional("baseContentHash", &StudyGuideOverlayRecord::base_content_hash),
      json::required("richDoc", &StudyGuideOverlayRecord::rich_doc),
      json::required("plainText", &StudyGuideOverlayRecord::plain_text),
      json::required("state", &StudyGuideOverlayRecord::state),
      json::required("revision", &StudyGuideOverlayRecord::revision),
      json::required("createdAt", &StudyGuideOverlayRecord::created_at),
      json::required("updatedAt", &StudyGuideOverlayRecord::updated_at));
}

}  // namespace tamrel
