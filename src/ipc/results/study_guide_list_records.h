// The answer of `list_study_guide_page`: one page of the learner's study guides, each as a
// summary of the guide and its source, with the total count and the paging window the page was
// cut from. Written by the result rules: every key present in declared order, an unknown value
// as null (a guide never opened has `"lastOpenedAt":null`). Times are Unix milliseconds. Plain
// values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct StudyGuideSummaryDto {
  std::string guide_id;
  std::string target_kind;
  std::string target_id;
  std::string title;
  std::optional<std::string> original_filename;
  std::optional<std::string> source_format;
  std::optional<std::string> source_unit_kind;
  std::optional<std::int64_t> source_unit_count;
  std::int64_t source_count = 0;
  std::int64_t guide_revision = 0;
  std::int64_t section_count = 0;
  std::int64_t note_count = 0;
  std::int64_t read_section_count = 0;
  std::optional<std::int64_t> last_opened_at;
  std::int64_t published_at = 0;
  friend bool operator==(const StudyGuideSummaryDto&, const StudyGuideSummaryDto&) = default;
};
constexpr auto describe_json(json::For<StudyGuideSummaryDto>) {
  using R = StudyGuideSummaryDto;
  return json::record<R>(
      "StudyGuideSummaryDto", json::required("guideId", &R::guide_id), json::required("targetKind", &R::target_kind),
      json::required("targetId", &R::target_id), json::required("title", &R::title),
      json::optional("originalFilename", &R::original_filename), json::optional("sourceFormat", &R::source_format),
      json::optional("sourceUnitKind", &R::source_unit_kind),
      json::optional("sourceUnitCount", &R::source_unit_count), json::required("sourceCount", &R::source_count),
      json::required("guideRevision", &R::guide_revision), json::required("sectionCount", &R::section_count),
      json::required("noteCount", &R::note_count), json::required("readSectionCount", &R::read_section_count),
      json::optional("lastOpenedAt", &R::last_opened_at), json::required("publishedAt", &R::published_at));
}

struct StudyGuidePageDto {
  std::vector<StudyGuideSummaryDto> items;
  std::int64_t total_count = 0;
  std::int64_t offset = 0;
  std::int64_t limit = 0;
  friend bool operator==(const StudyGuidePageDto&, const StudyGuidePageDto&) = default;
};
constexpr auto describe_json(json::For<StudyGuidePageDto>) {
  using R = StudyGuidePageDto;
  return json::record<R>("StudyGuidePageDto", json::required("items", &R::items),
                         json::required("totalCount", &R::total_count), json::required("offset", &R::offset),
                         json::required("limit", &R::limit));
}

}  // namespace tamrel
