// Golden texts of the document study guide: the key order of the guide and of its members, the
// job written as null, the editorial left out when absent, members written in place by their own
// writers, and the optional result written as null.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json/json.h"
#include "document_study_guides/document_study_guide.h"
#include "tests/support/parsed_json.h"

namespace tamrel {
namespace {

DocumentStudyGuide bare_guide() {
  DocumentStudyGuide guide;
  guide.id = "g";
  guide.document_id = "d";
  guide.plan_id = "p";
  guide.revision = 2;
  guide.schema_version = 3;
  guide.prompt_version = 4;
  guide.assembly_version = 5;
  guide.overview = StudyGuideOverview{"sum", {"lo"}, {}};
  guide.overview_text = "text";
  guide.created_at = -1;
  guide.updated_at = 7;
  guide.published_at = 8;
  return guide;
}

const std::string kBareHead = R"({"id":"g","documentId":"d","planId":"p","jobId":null,"revision":2,"schemaVersion":3,)"
                              R"("promptVersion":4,"assemblyVersion":5,"overview":{"summary":"sum",)"
                              R"("learningObjectives":["lo"],"keyConcepts":[]},)";
const std::string kBareTail = R"("overviewText":"text","sections":[],"overlays":[],"createdAt":-1,"updatedAt":7,"publishedAt":8})";

TEST(CommandResultEncoding, StudyGuideKeysKeepTheirOrderAndEditorialIsLeftOutWhenAbsent) {
  EXPECT_EQ(json::encode(bare_guide()), kBareHead + kBareTail);

  DocumentStudyGuide organised = bare_guide();
  organised.job_id = "j";
  organised.editorial = StudyGuideEditorial{"Title", {{R"({"title":"C1","topics":[]})"}, {R"({"title":"C2","topics":[]})"}}};
  std::string with_editorial = kBareHead + kBareTail;
  with_editorial.replace(with_editorial.find(R"("jobId":null)"), 12, R"("jobId":"j")");
  with_editorial.insert(with_editorial.find(R"("overviewText")"),
                        R"("editorial":{"title":"Title","chapters":[{"title":"C1","topics":[]},{"title":"C2","topics":[]}]},)");
  EXPECT_EQ(json::encode(organised), with_editorial);

  EXPECT_EQ(encode_document_study_guide_result(std::nullopt), "null");
  EXPECT_EQ(encode_document_study_guide_result(bare_guide()), kBareHead + kBareTail);
}

TEST(CommandResultEncoding, StudyGuideSectionsAndOverlaysAreWrittenInPlace) {
  DocumentStudyGuide guide = bare_guide();
  StudyGuideSectionRecord section;
  section.topic_id = "t1";
  section.sort_index = 18446744073709551615u;
  section.title = "Cells";
  section.topic_summary = "ts";
  section.content = EncodedJson{R"({"body":"b","callouts":[]})"};
  section.content_text = "b";
  section.content_hash = "h";
  section.source_locator.unit_kind = document_canonical::SourceUnitKind::Page;
  section.source_locator.unit_numbers = {3, 4};
  guide.sections.push_back(section);
  section.topic_id = "t2";
  section.parent_topic_id = "t1";
  section.sort_index = 0;
  guide.sections.push_back(section);

  StudyGuideOverlayRecord overlay;
  overlay.id = "o";
  overlay.document_id = "d";
  overlay.topic_id = "t1";
  overlay.overlay_kind = StudyGuideOverlayKind::title_override;
  overlay.rich_doc = testing::parsed_json(R"({"type":"doc","content":[],"attrs":{"z":1,"a":2}})");
  overlay.plain_text = "p";
  overlay.state = StudyGuideOverlayState::conflicted;
  overlay.revision = 1;
  overlay.created_at = -3;
  overlay.updated_at = 4;
  guide.overlays.push_back(overlay);

  const std::string section_tail =
      R"("sortIndex":18446744073709551615,"title":"Cells","topicSummary":"ts","content":{"body":"b","callouts":[]},)"
      R"("contentText":"b","contentHash":"h","sourceLocator":{"unitKind":"page","unitNumbers":[3,4],)"
      R"("sectionLabel":null,"assetIds":[],"timeRangeMs":null}})";
  std::string expected = kBareHead + kBareTail;
  expected.replace(expected.find(R"("sections":[],"overlays":[])"), 27,
                   R"("sections":[{"topicId":"t1","parentTopicId":null,)" + section_tail +
                       R"(,{"topicId":"t2","parentTopicId":"t1",)" +
                       std::string(section_tail).replace(section_tail.find("18446744073709551615"), 20, "0") +
                       R"(],"overlays":[{"id":"o","documentId":"d","guideId":null,"topicId":"t1",)"
                       R"("overlayKind":"title_override","baseContentHash":null,)"
                       R"("richDoc":{"type":"doc","content":[],"attrs":{"z":1,"a":2}},"plainText":"p",)"
                       R"("state":"conflicted","revision":1,"createdAt":-3,"updatedAt":4}])");
  EXPECT_EQ(json::encode(guide), expected);
  EXPECT_TRUE(json::parse(expected));
}

}  // namespace
}  // namespace tamrel
