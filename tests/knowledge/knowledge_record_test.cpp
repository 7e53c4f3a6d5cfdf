#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/json.h"
#include "knowledge/analysis_report.h"
#include "knowledge/evidence.h"
#include "knowledge/knowledge_unit.h"
#include "tests/knowledge/knowledge_fixture.h"

namespace tamrel::knowledge {
namespace {

using testing::document_source;
using testing::text_evidence;

constexpr std::string_view kContent =
    R"({"title":"T","kind":"fact","statement":"S","qualifications":[],"topic":"","supportingExcerpt":"")";

std::string content_with(std::string_view members) { return std::string(kContent) + std::string(members) + "}"; }

TEST(KnowledgeRecord, UnitContentDecodesOnlyInItsExactForm) {
  const std::string grounding_null = content_with(R"(,"grounding":null)");
  struct Case {
    const char* label;
    std::string text;
    bool decodes;
  };
  const Case cases[] = {
      {"the six required members", content_with(""), true},
      {"one member more than the table", content_with(R"(,"extra":1)"), false},
      {"a repeated member", content_with(R"(,"topic":"")"), false},
      {"kind Definition",
       R"({"title":"T","kind":"Definition","statement":"S","qualifications":[],"topic":"","supportingExcerpt":""})",
       false},
      {"an empty kind",
       R"({"title":"T","kind":"","statement":"S","qualifications":[],"topic":"","supportingExcerpt":""})", false},
      {"kind as an object holding null",
       R"({"title":"T","kind":{"fact":null},"statement":"S","qualifications":[],"topic":"","supportingExcerpt":""})",
       true},
      {"qualifications absent", R"({"title":"T","kind":"fact","statement":"S","topic":"","supportingExcerpt":""})",
       false},
      {"grounding null", grounding_null, true},
      {"details null", content_with(R"(,"details":null)"), true},
      {"details an empty object", content_with(R"(,"details":{})"), false},
      {"grounding version 2.0", content_with(R"(,"grounding":{"version":2.0,"importance":"core","evidence":[]})"),
       false},
      {"grounding version 3", content_with(R"(,"grounding":{"version":3,"importance":"core","evidence":[]})"), true},
      {"importance as an object holding null",
       content_with(R"(,"grounding":{"version":2,"importance":{"core":null},"evidence":[]})"), true},
      {"importance as an object holding 1",
       content_with(R"(,"grounding":{"version":2,"importance":{"core":1},"evidence":[]})"), false},
      {"six array values", R"(["T","fact","S",[],"",""])", true},
      {"eight array values", R"(["T","fact","S",[],"","",null,null])", true},
      {"nine array values", R"(["T","fact","S",[],"","",null,null,null])", false},
      {"five array values", R"(["T","fact","S",[],""])", false},
      {"text after the value", content_with("") + " x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto decoded = json::decode_text<KnowledgeUnitInput>(c.text);
    EXPECT_EQ(decoded.has_value(), c.decodes) << (decoded ? "" : decoded.error().message());
  }
  auto absent = json::decode_text<KnowledgeUnitInput>(content_with(""));
  auto null = json::decode_text<KnowledgeUnitInput>(grounding_null);
  ASSERT_TRUE(absent && null);
  EXPECT_EQ(*absent, *null);
  EXPECT_EQ(json::encode(*null), content_with(""));  // grounding and details left out when none
  auto importance = json::decode_text<Grounding>(R"({"version":2,"importance":{"core":null},"evidence":[]})");
  ASSERT_TRUE(importance.has_value());
  EXPECT_EQ(importance->importance, Importance::Core);
}

TEST(KnowledgeRecord, OptionalMembersAreWrittenAsTheirTablesSay) {
  const SourceRecord source = document_source("doc", "p1", "Water boils at 100 degrees.");
  EvidenceReference evidence = text_evidence(source, 0, 5);
  std::string written = json::encode(evidence);
  EXPECT_NE(written.find(R"("locator":null,"origin":"source_document"})"), std::string::npos) << written;
  written.erase(written.find(R"("locator":null,)"), 15);
  auto without_locator = json::decode_text<EvidenceReference>(written);
  ASSERT_TRUE(without_locator.has_value());
  EXPECT_EQ(*without_locator, evidence);

  CoverageReceipt receipt{
      1, std::string(64, 'a'), false, {}, {Region{"r", source.id, true, std::nullopt, Disposition::Unresolved}}};
  const std::string receipt_text = json::encode(receipt);
  EXPECT_EQ(receipt_text.find("attachedImages"), std::string::npos);
  EXPECT_NE(receipt_text.find(R"("declared":null,"state":"unresolved")"), std::string::npos);
  auto read_back = json::decode_text<CoverageReceipt>(receipt_text);
  ASSERT_TRUE(read_back.has_value());
  EXPECT_EQ(*read_back, receipt);
  const json::Value value = coverage_receipt_json(receipt);
  EXPECT_EQ(*value.find("regions")->as_array()[0].find("sourceId"), json::Value(source.id));

  SourceRecord first_version = source;
  EXPECT_EQ(json::encode(first_version).find("identityVersion"), std::string::npos);
  first_version.identity_version = 2;
  EXPECT_TRUE(json::encode(first_version).starts_with(R"({"identityVersion":2,"id":)"));
  auto source_back = json::decode_text<SourceRecord>(json::encode(source));
  ASSERT_TRUE(source_back.has_value());
  EXPECT_EQ(*source_back, source);
}

TEST(KnowledgeRecord, EvidenceIdentityHashesSourceRevisionAndSelectorOnly) {
  EvidenceReference evidence;
  evidence.source_id = std::string(32, 'a');
  evidence.source_hash = std::string(64, 'b');
  evidence.selector = document_canonical::TextSelector{0, 5};
  // SHA-256 of [2,"aaa…","bbb…",{"kind":"text","start_byte":0,"end_byte":5}], first 32 digits.
  EXPECT_EQ(evidence_identity(evidence), "c77b8d7bd036a5d80cba3c9466aaca63");
  evidence.excerpt = "other";
  evidence.origin = ContentOrigin::Generated;
  EXPECT_EQ(evidence_identity(evidence), "c77b8d7bd036a5d80cba3c9466aaca63");
}

TEST(KnowledgeRecord, EvidenceSelectionsMustBeExactPiecesOfTheSource) {
  SourceRecord source = document_source("doc", "p1", "Caf\u00e9 au lait is coffee with milk.");
  const document_canonical::EvidenceImage image = document_canonical::CardAssetImage{testing::hex_id("image")};
  source.images.push_back(image);
  const std::string revision = "The selected evidence does not match its source revision.";
  const std::string span = "The selected text evidence is not an exact native source span.";
  const std::string not_image = "The selected image is not evidence for this source.";
  const auto with = [&](auto change) {
    EvidenceReference evidence = text_evidence(source, 0, 5);
    change(evidence);
    return evidence;
  };
  const auto reidentified = [](EvidenceReference evidence) {
    evidence.id = evidence_identity(evidence);
    return evidence;
  };
  struct Case {
    const char* label;
    EvidenceReference evidence;
    std::string message;  // empty: verified
  };
  const Case cases[] = {
      {"a text span equal to its excerpt", text_evidence(source, 0, 5), ""},
      {"a span ending inside a multi-byte character", reidentified(with([](EvidenceReference& e) {
         e.selector = document_canonical::TextSelector{0, 4};
         e.excerpt = "Caf\xc3";
       })),
       span},
      {"an excerpt that differs from the span", with([](EvidenceReference& e) { e.excerpt = "Caf"; }), span},
      {"a span of blanks", reidentified(with([](EvidenceReference& e) {
         e.selector = document_canonical::TextSelector{5, 6};
         e.excerpt = " ";
       })),
       span},
      {"a span beyond the text", reidentified(with([](EvidenceReference& e) {
         e.selector = document_canonical::TextSelector{30, 90};
       })),
       span},
      {"another source hash", with([](EvidenceReference& e) { e.source_hash = std::string(64, '0'); }), revision},
      {"another origin", with([](EvidenceReference& e) { e.origin = ContentOrigin::Generated; }), revision},
      {"an identity not derived from the reference", with([](EvidenceReference& e) { e.id = std::string(32, 'f'); }),
       revision},
      {"an image of the source", testing::image_evidence(source, image), ""},
      {"an image the source does not carry",
       testing::image_evidence(source, document_canonical::CardAssetImage{testing::hex_id("other")}), not_image},
      {"an image with an excerpt",
       [&] {
         EvidenceReference e = testing::image_evidence(source, image);
         e.excerpt = "x";
         return e;
       }(),
       not_image},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto verified = verify_evidence_selection(c.evidence, source);
    if (c.message.empty()) {
      EXPECT_TRUE(verified.has_value()) << verified.error().message;
    } else {
      ASSERT_FALSE(verified.has_value());
      EXPECT_EQ(verified.error(), CommandError("invalid_semantic_content", c.message));
    }
  }
}

}  // namespace
}  // namespace tamrel::knowledge
