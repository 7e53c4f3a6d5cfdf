// DocumentStudyGuide: a document's study guide as `generate_document_study_guide` and
// `get_document_study_guide` answer it, written compactly in member order with a missing job as
// null. `editorial` is the one member left out entirely (key and value) when the guide has no
// editorial organisation. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "document_study_guides/study_guide_editorial.h"
#include "document_study_guides/study_guide_overlay_record.h"
#include "document_study_guides/study_guide_overview.h"
#include "document_study_guides/study_guide_section_record.h"

namespace tamrel {

struct DocumentStudyGuide {
  std::string id;
  std::string document_id;
  std::string plan_id;
  std::optional<std::string> job_id;
  std::int64_t revision = 0;
  std::int64_t schema_version = 0;
  std::int64_t prompt_version = 0;
  std::int64_t assembly_version = 0;
  StudyGuideOverview overview;
  std::optional<StudyGuideEditorial> editorial;
  std::string overview_text;
  std::vector<StudyGuideSectionRecord> sections;
  std::vector<StudyGuideOverlayRecord> overlays;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t published_at = 0;
  friend bool operator==(const DocumentStudyGuide&, const DocumentStudyGuide&) = default;
};
constexpr auto describe_json(json::For<DocumentStudyGuide>) {
  return json::record<DocumentStudyGuide>(
      "DocumentStudyGuide", json::required("id", &DocumentStudyGuide::id),
      json::required("documentId", &DocumentStudyGuide::document_id),
      json::required("planId", &DocumentStudyGuide::plan_id), json::optional("jobId", &DocumentStudyGuide::job_id),
      json::required("revision", &DocumentStudyGuide::revision),
      json::required("schemaVersion", &DocumentStudyGuide::schema_version),
      json::required("promptVersion", &DocumentStudyGuide::prompt_version),
      json::required("assemblyVersion", &DocumentStudyGuide::assembly_version),
      json::required("overview", &DocumentStudyGuide::overview),
      json::optional("editorial", &DocumentStudyGuide::editorial).omit_when_none(),
      json::required("overviewText", &DocumentStudyGuide::overview_text),
      json::required("sections", &DocumentStudyGuide::sections),
      json::required("overlays", &DocumentStudyGuide::overlays),
      json::required("createdAt", &DocumentStudyGuide::created_at),
      json::required("updatedAt", &DocumentStudyGuide::updated_at),
      json::required("publishedAt", &DocumentStudyGuide::published_at));
}

// The result of `get_document_study_guide`: the guide, or null when the document has none.
std::string encode_document_study_guide_result(const std::optional<DocumentStudyGuide>& guide);

}  // namespace tamrel
