#include "document_ingestion/persistence/image_processing_receipt.h"

#include <gtest/gtest.h>

#include "base/hash.h"
#include "documents/image_sets/image_projection_write.h"
#include "tests/document_ingestion/persistence/persistence_fixture.h"

namespace tamrel::document_ingestion {
namespace {

using namespace testing;
using documents::image_sets::ChunkIdentity;
using documents::image_sets::MemberReceipt;
using documents::image_sets::RegionDecision;
using documents::image_sets::RegionRole;
using tamrel::testing::exec_sql;
using tamrel::testing::query_text;

const std::string kMember1(32, '1');
const std::string kMember2(32, '2');

std::string region_id(char c) { return std::string(64, c); }
std::string evidence(char c) { return std::string(64, c); }

RegionDecision region(char id, std::string text, RegionRole role = RegionRole::Learning) {
  RegionDecision decision;
  decision.id = region_id(id);
  decision.text = std::move(text);
  decision.automatic_role = role;
  decision.role = role;
  decision.reason = "Ordinary source text.";
  return decision;
}

ImageReceipt receipt_of(std::vector<MemberReceipt> members, std::vector<ChunkIdentity> chunks) {
  ImageReceipt receipt;
  receipt.document_id = kDocumentId;
  receipt.manifest_sha256 = std::string(64, 'm');
  receipt.filter_revision = 1;
  receipt.members = std::move(members);
  receipt.chunks = std::move(chunks);
  return receipt;
}

ChunkIdentity chunk(std::string key, char evidence_char, char projection_char = 'p') {
  return ChunkIdentity{std::move(key), evidence(evidence_char), std::string(64, projection_char)};
}

// A record that the receipt describes: units hold the kept region texts, chunks the projections.
CanonicalDocument record_for(const ImageReceipt& receipt) {
  CanonicalDocument record;
  record.adapter_backend = "image-set-canonical-v4-collection";
  for (std::size_t i = 0; i < receipt.members.size(); ++i) {
    CanonicalSourceUnit unit;
    unit.unit_number = i + 1;
    bool first = true;
    for (const auto& r : receipt.members[i].regions) {
      if (!documents::image_sets::region_role_keeps_text(r.role)) continue;
      if (!first) unit.plain_text += "\n";
      first = false;
      unit.plain_text += r.text;
    }
    record.units.push_back(unit);
  }
  for (const auto& identity : receipt.chunks) {
    CanonicalSemanticChunk semantic;
    semantic.content_sha256 = identity.projection_sha256;
    record.semantic_chunks.push_back(semantic);
  }
  return record;
}

database::Database image_library() {
  auto database = library_with_document();
  exec_sql(database, fmt::format("INSERT INTO document_image_sets VALUES ('{}', 1, 1, '{}', '')", kDocumentId,
                                 std::string(64, 'm')));
  for (const auto& [member, position] : {std::pair{kMember1, 0}, std::pair{kMember2, 1}}) {
    exec_sql(database, fmt::format("INSERT INTO document_image_members (id, document_id, position, original_filename, "
                                   "media_type, relative_path, byte_size, sha256, width, height, pixel_sha256, "
                                   "pixel_contract) VALUES ('{0}', '{1}', {2}, 'a.png', 'image/png', 'o/{0}.png', 1, "
                                   "'{3}', 10, 10, '{3}', 'decoder-1:exif-upright-rgba8:v1')",
                                   member, kDocumentId, position, std::string(64, 's')));
  }
  return database;
}

Result<void> store(const database::Database& database, const ImageReceipt& receipt) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return store_image_processing_receipt(connection, kDocumentId, receipt, record_for(receipt));
  });
}

std::string stored_keys(const database::Database& database) {
  return query_text(database, "SELECT chunk_index, stable_key FROM document_image_chunk_keys ORDER BY chunk_index");
}

MemberReceipt member(const std::string& id, std::vector<RegionDecision> regions, bool withheld = false) {
  return MemberReceipt{id, 10, 10, true, withheld, std::move(regions)};
}

TEST(ImageReceipts, StableKeysCarryOverOnlyWhenUnambiguous) {
  struct Case {
    const char* label;
    std::vector<ChunkIdentity> first;
    std::vector<ChunkIdentity> second;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"unique hash keeps its stored key", {chunk("k-a", 'a'), chunk("k-b", 'b')}, {chunk("new-b", 'b'), chunk("new-a", 'a')},
       "0|k-b\n1|k-a"},
      {"hash twice in the new receipt", {chunk("k-a", 'a')}, {chunk("n1", 'a'), chunk("n2", 'a')}, "0|n1\n1|n2"},
      {"hash with two stored keys", {chunk("k1", 'a'), chunk("k2", 'a')}, {chunk("n1", 'a')}, "0|n1"},
      {"stored key already in use", {chunk("k-a", 'a')}, {chunk("k-a", 'c'), chunk("n", 'a')},
       "0|k-a\n1|n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto database = image_library();
    ASSERT_TRUE(store(database, receipt_of({}, c.first)));
    ASSERT_TRUE(store(database, receipt_of({}, c.second)));
    EXPECT_EQ(stored_keys(database), c.expected);
  }
}

TEST(ImageReceipts, StoredReceiptIsHashedAndMarksThePreparedManifest) {
  auto database = image_library();
  ImageReceipt receipt = receipt_of({member(kMember1, {region('a', "Hello")})}, {chunk("k", 'a')});
  ASSERT_TRUE(store(database, receipt));
  const std::string payload = query_text(database, "SELECT payload_json FROM document_image_receipts");
  EXPECT_EQ(query_text(database, "SELECT payload_sha256 FROM document_image_receipts"), sha256_hex(payload));
  EXPECT_EQ(payload, documents::image_sets::write_image_receipt_json(receipt));
  EXPECT_EQ(query_text(database, "SELECT prepared_manifest_sha256 FROM document_image_sets"), std::string(64, 'm'));
  EXPECT_EQ(query_text(database, "SELECT adapter_backend FROM documents"), "image-set-canonical-v4-collection");
  auto loaded = database::with_connection(database, [](sqlite::Connection& connection) {
    return documents::image_sets::load_image_processing_receipt(connection, kDocumentId);
  });
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, receipt);

  // A receipt of another document writes nothing.
  ImageReceipt foreign = receipt;
  foreign.document_id = std::string(32, 'f');
  foreign.chunks.front().stable_key = "other";
  auto refused = store(database, foreign);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CommandError("invalid_image_processing",
                                          "A processing receipt describes different canonical evidence."));
  EXPECT_EQ(stored_keys(database), "0|k");

  // A receipt over the budget is refused.
  ImageReceipt huge = receipt;
  huge.members.front().regions.push_back(region('b', std::string(16'777'216, 'x'), RegionRole::Interface));
  EXPECT_EQ(store(database, huge).error(),
            CommandError("invalid_image_processing", "The image source exceeds the processing-receipt budget."));
}

TEST(ImageReceipts, OverridesFollowTheirRegionOnlyOnOneExactTextMatch) {
  auto database = image_library();
  // The first processing has nothing to move.
  ImageReceipt first = receipt_of({member(kMember1, {region('a', "Alpha"), region('b', "Beta"), region('c', "Gamma")}),
                                   member(kMember2, {region('d', "Delta")})},
                                  {});
  exec_sql(database, fmt::format("INSERT INTO document_image_overrides VALUES ('{0}', '{1}', '{2}', 'exclude');"
                                 "INSERT INTO document_image_overrides VALUES ('{0}', '{1}', '{3}', 'metadata');"
                                 "INSERT INTO document_image_overrides VALUES ('{0}', '{1}', '{4}', 'include');"
                                 "INSERT INTO document_image_overrides VALUES ('{0}', '{5}', '{6}', 'exclude');",
                                 kDocumentId, kMember1, region_id('a'), region_id('b'), region_id('c'), kMember2,
                                 region_id('d')));
  const std::string overrides_sql =
      "SELECT member_id, region_id, action FROM document_image_overrides ORDER BY region_id";
  const std::string before = query_text(database, overrides_sql);
  ASSERT_TRUE(store(database, first));
  EXPECT_EQ(query_text(database, overrides_sql), before);

  // Alpha moves to its one new region; Beta occurs twice and Gamma not at all, so both stay;
  // Delta keeps its identity.
  ImageReceipt second =
      receipt_of({member(kMember1, {region('e', "Alpha"), region('f', "Beta"), region('g', "Beta")}),
                  member(kMember2, {region('d', "Delta")})},
                 {});
  ASSERT_TRUE(store(database, second));
  EXPECT_EQ(query_text(database, overrides_sql),
            fmt::format("{0}|{1}|metadata\n{0}|{2}|include\n{3}|{4}|exclude\n{0}|{5}|exclude", kMember1, region_id('b'),
                        region_id('c'), kMember2, region_id('d'), region_id('e')));
}

TEST(ImageReceipts, ReceiptMustDescribeTheRecord) {
  const ImageReceipt good = receipt_of({member(kMember1, {region('a', "Kept"), region('b', "Cookie", RegionRole::Notice)})},
                                       {chunk("k", 'a')});
  ASSERT_TRUE(check_image_processing_receipt(good, record_for(good)));
  struct Case {
    const char* label;
    std::function<void(CanonicalDocument&)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing chunk", [](CanonicalDocument& r) { r.semantic_chunks.clear(); },
       "The image receipt is missing a canonical learning source."},
      {"other projection", [](CanonicalDocument& r) { r.semantic_chunks[0].content_sha256 = std::string(64, 'q'); },
       "A processing receipt describes different canonical evidence."},
      {"missing unit", [](CanonicalDocument& r) { r.units.clear(); },
       "A processing receipt is missing image source units."},
      {"notice text in the unit", [](CanonicalDocument& r) { r.units[0].plain_text += "\nCookie"; },
       "Excluded image content entered the canonical projection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanonicalDocument record = record_for(good);
    c.change(record);
    EXPECT_EQ(check_image_processing_receipt(good, record).error(), invalid_image_processing(c.message));
  }
  ImageReceipt withheld = good;
  withheld.members[0].visual_withheld = true;
  CanonicalDocument record = record_for(withheld);
  ASSERT_TRUE(check_image_processing_receipt(withheld, record));
  CanonicalAsset asset;
  asset.source_unit_number = 1;
  record.assets.push_back(asset);
  EXPECT_EQ(check_image_processing_receipt(withheld, record).error().message,
            "Excluded image content entered the canonical projection.");
}

TEST(ImageReceipts, ContentFingerprintsAreLowerCaseHex) {
  EXPECT_TRUE(validate_image_content_fingerprint(std::string(64, 'a')));
  EXPECT_TRUE(validate_image_content_fingerprint("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
  for (const std::string& bad : {std::string(64, 'A'), std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'g')}) {
    EXPECT_EQ(validate_image_content_fingerprint(bad).error(),
              CommandError("invalid_image_set", "Invalid native image-set content fingerprint."));
  }
}

}  // namespace
}  // namespace tamrel::document_ingestion
