#include "document_canonical/evidence_payload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/hash.h"

namespace tamrel::document_canonical {
namespace {

TEST(EvidencePayload, WrittenFormIsCompactOrderedAndNullForAbsentValues) {
  EvidencePayload paragraph{1, CanonicalBlockRole::Paragraph, std::string("A"), std::nullopt};
  const std::string text = write_evidence_payload_json(paragraph);
  EXPECT_EQ(text, R"({"version":1,"role":"paragraph","text":"A","table":null})");
  EXPECT_EQ(sha256_hex(text), "df5127a6e28a887e5f5400bf3bcc34a6f59acad38257bcdafb62839a9c22118f");

  EXPECT_EQ(write_evidence_location_json(EvidenceLocation{}),
            R"({"version":1,"sourceNode":null,"extractorBounds":null,"normalizedBounds":null,)"
            R"("cellBounds":[],"headings":[],"assets":[],"attributes":{}})");

  TableStructure table{1, 1, {TableCell{0, 0, 1, 1, false, "a", std::nullopt}}, std::nullopt};
  EvidencePayload table_payload{1, CanonicalBlockRole::Table, std::nullopt, table};
  const std::string table_text = write_evidence_payload_json(table_payload);
  EXPECT_EQ(table_text,
            R"({"version":1,"role":"table","text":null,"table":{"rows":1,"columns":1,"cells":[{"row":0,"column":0,)"
            R"("rowSpan":1,"columnSpan":1,"header":false,"text":"a","bounds":null}],"columnHeaders":null}})");
  EXPECT_EQ(sha256_hex(table_text), "d668fb8886b4743faf857f1b50cb24c8a2316e57b491d2f3cce3d2e854347b04");

  EvidenceLocation location;
  location.cell_bounds = {SourceBounds{0, 0, 1, 2}};
  location.normalized_bounds = BlockGeometry{0.1, 0, 2, 1e-7};
  json::Object nested;
  nested.insert_or_assign("z", json::Value(std::string("1")));
  nested.insert_or_assign("a", json::Value(std::string("2")));
  location.attributes.insert_or_assign("b", json::Value(std::string("x")));
  location.attributes.insert_or_assign("a", json::Value(std::move(nested)));
  const std::string location_text = write_evidence_location_json(location);
  EXPECT_EQ(location_text,
            R"({"version":1,"sourceNode":null,"extractorBounds":null,)"
            R"("normalizedBounds":{"x":0.1,"y":0.0,"width":2.0,"height":1e-7},)"
            R"("cellBounds":[{"x0":0.0,"y0":0.0,"x1":1.0,"y1":2.0}],"headings":[],"assets":[],)"
            R"("attributes":{"a":{"z":"1","a":"2"},"b":"x"}})");
  EXPECT_EQ(write_evidence_location_json(location), location_text);

  // Reading back gives the same record and the same bytes.
  auto read = read_evidence_location_json(location_text);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(write_evidence_location_json(*read), location_text);
}

TEST(EvidencePayload, ReadersAcceptLenientOrderAndRefuseEverythingElse) {
  auto reordered = read_evidence_payload_json(R"({"role":"paragraph","version":1})");
  ASSERT_TRUE(reordered);
  EXPECT_FALSE(reordered->text);
  EXPECT_FALSE(reordered->table);
  auto version_two = read_evidence_payload_json(R"({"version":2,"role":"paragraph","text":"A"})");
  ASSERT_TRUE(version_two);
  EXPECT_EQ(version_two->version, 2u);

  const std::string base_location = R"("headings":[],"assets":[],"attributes":{})";
  auto two_cells = read_evidence_location_json(
      R"({"version":1,"cellBounds":[null,{"x0":0.0,"y0":0.0,"x1":1.0,"y1":1.0}],)" + base_location + "}");
  ASSERT_TRUE(two_cells);
  EXPECT_EQ(two_cells->cell_bounds.size(), 2u);
  auto node = read_evidence_location_json(R"({"version":1,"sourceNode":4294967295,"cellBounds":[],)" +
                                          base_location + "}");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->source_node, 4294967295u);

  const std::vector<std::string> refused_payloads = {
      R"({"version":1,"text":"A"})",
      R"({"version":4294967296,"role":"paragraph","text":"A"})",
      R"({"version":-1,"role":"paragraph","text":"A"})",
      R"({"version":1.0,"role":"paragraph","text":"A"})",
      R"({"version":"1","role":"paragraph","text":"A"})",
      R"({"version":null,"role":"paragraph","text":"A"})",
      R"({"version":1,"role":"heading1","text":"A"})",
      R"({"version":1,"role":"paragraph","text":"A","cellBounds":[]})",
      R"({"version":1,"role":"paragraph","role":"paragraph","text":"A"})",
      R"({"version":1,"role":"table","table":[1,1,[],null]})",
      R"([1,"paragraph","A",null])",
  };
  for (const auto& text : refused_payloads) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_evidence_payload_json(text));
  }
  const std::vector<std::string> refused_locations = {
      R"({"version":1,"cellBounds":[],"headings":[],"assets":[]})",
      R"({"version":1,"cellBounds":null,"headings":[],"assets":[],"attributes":{}})",
      R"({"version":1,"cellBounds":[],"headings":[],"assets":[],"attributes":{},"role":"paragraph"})",
      R"({"version":1,"cellBounds":[],"headings":[null],"assets":[],"attributes":{}})",
      R"({"version":1,"cellBounds":[],"headings":[],"assets":[],"attributes":null})",
      R"({"version":1,"sourceNode":1.5,"cellBounds":[],"headings":[],"assets":[],"attributes":{}})",
      R"({"version":1,"sourceNode":4294967296,"cellBounds":[],"headings":[],"assets":[],"attributes":{}})",
      R"({"version":1,"cellBounds":[[0.0,0.0,1.0,1.0]],"headings":[],"assets":[],"attributes":{}})",
      R"({"version":1,"version":1,"cellBounds":[],"headings":[],"assets":[],"attributes":{}})",
  };
  for (const auto& text : refused_locations) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_evidence_location_json(text));
  }
}

}  // namespace
}  // namespace tamrel::document_canonical
