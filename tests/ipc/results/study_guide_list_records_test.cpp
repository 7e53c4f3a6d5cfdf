// The study-guide library page: the summary of one guide written with all fifteen keys in order
// (null where a value is unknown), the page around it, and the subject filter the listing reads,
// internally tagged by `kind` and passing over keys it does not use in every form.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "document_study_guides/study_guide_library_inputs.h"
#include "ipc/results/study_guide_list_records.h"

namespace tamrel {
namespace {

std::expected<StudyGuideSubjectFilter, std::string> filter_of(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected("not JSON");
  auto decoded = json::decode<StudyGuideSubjectFilter>(*value, json::command_input_rules);
  if (!decoded) return std::unexpected(decoded.error().message());
  return std::move(*decoded);
}

TEST(StudyGuideListRecords, ASummaryWritesEveryKeyInOrderWithNullForTheUnknown) {
  const StudyGuideSummaryDto never_opened{"g", "document", "d", "Cells", std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, 1, 3, 12, 0, 0, std::nullopt, 1700000000000};
  const std::string written = json::encode(never_opened);
  EXPECT_EQ(written,
            R"({"guideId":"g","targetKind":"document","targetId":"d","title":"Cells","originalFilename":null,)"
            R"("sourceFormat":null,"sourceUnitKind":null,"sourceUnitCount":null,"sourceCount":1,"guideRevision":3,)"
            R"("sectionCount":12,"noteCount":0,"readSectionCount":0,"lastOpenedAt":null,"publishedAt":1700000000000})");

  StudyGuideSummaryDto opened = never_opened;
  opened.original_filename = "cells.pdf";
  opened.source_format = "pdf";
  opened.source_unit_kind = "page";
  opened.source_unit_count = 40;
  opened.last_opened_at = -1;
  const StudyGuidePageDto page{{never_opened, opened}, 9223372036854775807, 40, 2};
  const auto oracle = nlohmann::ordered_json::parse(json::encode(page));
  std::vector<std::string> keys;
  for (const auto& [key, value] : oracle.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"items", "totalCount", "offset", "limit"}));
  EXPECT_EQ(oracle["totalCount"].get<std::int64_t>(), 9223372036854775807);
  EXPECT_EQ(oracle["items"][1]["lastOpenedAt"].get<std::int64_t>(), -1);
  EXPECT_EQ(oracle["items"][1]["sourceUnitCount"].get<std::int64_t>(), 40);
  EXPECT_EQ(oracle["items"][0].size(), 15u);
  EXPECT_EQ(json::decode_text<StudyGuidePageDto>(json::encode(page)), page);
}

TEST(StudyGuideListRecords, TheSubjectFilterReadsOnlyItsTagAndTheVariantsOwnKey) {
  EXPECT_EQ(filter_of(R"({"kind":"all","x":1})"), StudyGuideSubjectFilter(AllSubjects{}));
  EXPECT_EQ(filter_of(R"({"kind":"none"})"), StudyGuideSubjectFilter(NoSubject{}));
  EXPECT_EQ(filter_of(R"({"x":[],"kind":"subject","subjectId":"s"})"), StudyGuideSubjectFilter(OneSubject{"s"}));
  EXPECT_EQ(filter_of(R"({"kind":"subject","subjectId":"s","x":1})"), StudyGuideSubjectFilter(OneSubject{"s"}));
  EXPECT_EQ(filter_of(R"(["subject","s"])"), StudyGuideSubjectFilter(OneSubject{"s"}));

  const std::vector<std::pair<std::string_view, std::string>> refused = {
      {R"({"kind":"All"})", "unknown variant `All`, expected one of `all`, `subject`, `none`"},
      {R"({"kind":"subject"})", "missing field `subjectId`"},
      {R"({"kind":"subject","subjectId":5})", "invalid type: integer `5`, expected a string"},
      {R"(["subject"])", "invalid length 0, expected struct variant StudyGuideSubjectFilter::Subject with 1 element"},
      {"{}", "missing field `kind`"},
      {R"({"kind":null})", "invalid type: unit value, expected variant identifier"},
      {"5", "invalid type: integer `5`, expected internally tagged enum StudyGuideSubjectFilter"},
      {"null", "invalid type: unit value, expected internally tagged enum StudyGuideSubjectFilter"},
  };
  for (const auto& [input, expected] : refused) EXPECT_EQ(filter_of(input), std::unexpected(expected)) << input;
  EXPECT_EQ(json::encode(StudyGuideSubjectFilter(OneSubject{"s"})), R"({"kind":"subject","subjectId":"s"})");
}

}  // namespace
}  // namespace tamrel
