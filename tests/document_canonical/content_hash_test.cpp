// Canonical content hashes, each checked against the SHA-256 of its text as `sha256sum` gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_canonical/content_hashes.h"

namespace tamrel::document_canonical {
namespace {

TEST(CanonicalHash, BlockHash) {
  EXPECT_EQ(canonical_block_content_hash(1, 0, CanonicalBlockRole::Paragraph, "A", {}, {}),
            "b4614416ff77750a9f0eccdc407e43e27ac75a766f09e1cdcb2ba6c845b734fc");
  const std::vector<std::string> headings = {"Cells", "Membranes"};
  const std::vector<std::string> assets = {"unit-render:000001", "fig-2"};
  const std::string table_hash = "1573800fde2329ca6913927e7cc85f424b356a9a70d5d6e2dae6d09dcba4a8ed";
  EXPECT_EQ(canonical_block_content_hash(3, 7, CanonicalBlockRole::Table, "a\t\n\tb", headings, assets), table_hash);
  // The ordinal and the order of the assets are part of the identity.
  EXPECT_NE(canonical_block_content_hash(3, 8, CanonicalBlockRole::Table, "a\t\n\tb", headings, assets), table_hash);
  const std::vector<std::string> swapped = {"fig-2", "unit-render:000001"};
  EXPECT_NE(canonical_block_content_hash(3, 7, CanonicalBlockRole::Table, "a\t\n\tb", headings, swapped), table_hash);
  // The text is hashed exactly as stored.
  EXPECT_NE(canonical_block_content_hash(3, 7, CanonicalBlockRole::Table, "a\t\n\tb ", headings, assets), table_hash);
}

TEST(CanonicalHash, ChunkHashCoversTheFullTextAndNotTheShortText) {
  const SourceLocator locator{SourceUnitKind::Page, {3, 4}, "Label is not hashed", {}, std::nullopt};
  const std::vector<std::string> types = {"paragraph", "table"};
  const std::string expected = "6a616689e26f028158ff0f367644133ecffe2d70ed4107ae0af8d9ec9d9026f3";
  EXPECT_EQ(canonical_unit_fingerprint(locator, "Hello", types, std::nullopt), expected);
  EXPECT_EQ(canonical_unit_fingerprint(locator, "Hello", types, std::string_view("")), expected);
  EXPECT_NE(canonical_unit_fingerprint(locator, "Hello", types, std::string_view("H")), expected);
}

TEST(CanonicalHash, FullTextHashJoinsTrimmedNonEmptyUnits) {
  CanonicalDocument document;
  for (const char* text : {"a", "", "b"}) {
    CanonicalSourceUnit unit;
    unit.plain_text = text;
    document.units.push_back(unit);
  }
  EXPECT_EQ(canonical_full_text_sha256(document), "19494a6a75ac6564a58e21c472d56150fcc10523b3ba676901be0874cc010683");
  document.units[0].plain_text = "\n a \u3000";
  document.units[1].plain_text = " \t ";
  EXPECT_EQ(canonical_full_text_sha256(document), "19494a6a75ac6564a58e21c472d56150fcc10523b3ba676901be0874cc010683");
  for (CanonicalSourceUnit& unit : document.units) unit.plain_text = "  ";
  EXPECT_EQ(canonical_full_text_sha256(document), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace tamrel::document_canonical
