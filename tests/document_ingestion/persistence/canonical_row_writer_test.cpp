#include "document_ingestion/persistence/canonical_row_writer.h"

#include <gtest/gtest.h>

#include "document_ingestion/persistence/canonical_persistence.h"
#include "tests/document_ingestion/persistence/persistence_fixture.h"

namespace tamrel::document_ingestion {
namespace {

using namespace testing;
using tamrel::testing::query_text;

Result<void> persist(const database::Database& database, CanonicalDocument record,
                     const std::string& id = kDocumentId) {
  const auto format = record.descriptor.source_format;
  return persist_canonical_document(database, id, std::move(record), std::monostate{}, format, kNow, false);
}

TEST(CanonicalRowWriter, RowsCarryTheRecordInTheirStoredForms) {
  auto database = library_with_document();
  ASSERT_TRUE(persist(database, fixture_record()));
  // The locator's section label is the title when there is one, else the label; the assets are
  // those on the unit's own number.
  EXPECT_EQ(query_text(database, "SELECT unit_number, locator_json, extraction_confidence FROM document_source_units "
                                 "ORDER BY unit_number"),
            R"(1|{"unitKind":"page","unitNumbers":[1],"sectionLabel":"Cells","assetIds":["unit-render:000001"],"timeRangeMs":null}|NULL)"
            "\n"
            R"(2|{"unitKind":"page","unitNumbers":[2],"sectionLabel":"Page 2","assetIds":["fig-2","unit-render:000002"],"timeRangeMs":null}|NULL)"
            "\n"
            R"(3|{"unitKind":"page","unitNumbers":[3],"sectionLabel":"Page 3","assetIds":[],"timeRangeMs":null}|NULL)");
  EXPECT_EQ(query_text(database, "SELECT block_index, heading_path_json, geometry_json, attributes_json, "
                                 "asset_ids_json FROM document_source_blocks WHERE block_index IN (0, 1, 4) "
                                 "ORDER BY block_index"),
            "0|[]|NULL|{}|[]\n"
            R"(1|["Cells"]|{"x":0.1,"y":0.2,"width":0.8,"height":0.05}|{"fontName":"Serif","fontSize":"11"}|["unit-render:000001"])"
            "\n"
            R"(4|[]|NULL|{"a":"1","b":"2"}|[])");
  EXPECT_EQ(query_text(database, "SELECT chunk_index, visual_asset_ids_json, element_types_json, canonical_schema_version "
                                 "FROM document_semantic_chunk_sources ORDER BY chunk_index"),
            "0|[\"unit-render:000001\"]|[\"heading\",\"paragraph\"]|1\n1|[\"fig-2\"]|[\"table\"]|1");
  EXPECT_EQ(query_text(database, "SELECT asset_id, source_unit_number, block_index, role, width FROM "
                                 "document_source_assets ORDER BY asset_id"),
            "fig-2|2|NULL|diagram|1240\nunit-render:000001|1|NULL|unit_render|1240\n"
            "unit-render:000002|2|NULL|unit_render|1240");
}

TEST(CanonicalRowWriter, LocatorAndUniquePathRefusalsRollTheWriteBack) {
  {
    auto database = library_with_document();
    CanonicalDocument record = fixture_record();
    for (int i = 0; i < 257; ++i) {
      record.assets.push_back(image_asset(kDocumentId, fmt::format("extra-{:03}", i), CanonicalAssetRole::EmbeddedImage,
                                          3, fmt::format("extra/{}.png", i)));
    }
    document_canonical::testing::seal(record);
    auto persisted = persist(database, record);
    ASSERT_FALSE(persisted);
    EXPECT_EQ(persisted.error().code, "invalid_document_source_locator");
    EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_source_units"), "0");
  }
  // An asset path that another document already holds fails on the unique rule.
  const std::string other_id(32, '7');
  auto database = library_with_document();
  tamrel::testing::insert_processing_document(database, other_id, std::string(64, '7'), kSourceBytes);
  ASSERT_TRUE(persist(database, fixture_record(other_id, std::string(64, '7')), other_id));
  const std::string before = dump_document(database);
  CanonicalDocument record = fixture_record();
  record.assets[2].relative_path = "documents/" + other_id + "/figures/fig-2.png";
  auto persisted = persist(database, record);
  ASSERT_FALSE(persisted);
  EXPECT_EQ(persisted.error().code, "database_error");
  EXPECT_EQ(dump_document(database), before);
}

}  // namespace
}  // namespace tamrel::document_ingestion
