#include "document_canonical_store/evidence_store.h"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "database/database.h"
#include "tests/support/library_rows.h"
#include "tests/support/release_library.h"

namespace tamrel::document_canonical_store {
namespace {

using document_canonical::BlockStructure;
using document_canonical::CanonicalBlockRole;
using document_canonical::StructuralLink;
using document_canonical::StructuralLinkKind;
using testing::exec_sql;
using testing::query_text;

const std::string kDocA(32, 'a');
const std::string kDocB(32, 'b');

CanonicalBlock paragraph(std::uint64_t index, std::int64_t unit, std::string text) {
  CanonicalBlock block;
  block.block_index = index;
  block.block_ordinal = static_cast<std::int64_t>(index);
  block.source_unit_number = unit;
  block.role = CanonicalBlockRole::Paragraph;
  block.text = std::move(text);
  return block;
}

CanonicalBlock with_node(CanonicalBlock block, std::optional<std::uint32_t> node, std::vector<StructuralLink> links = {}) {
  BlockStructure structure;
  structure.source_node = node;
  structure.links = std::move(links);
  block.structure = structure;
  return block;
}

CanonicalBlock table_block(std::uint64_t index, std::int64_t unit) {
  document_canonical::TableStructure table;
  table.rows = 1;
  table.columns = 2;
  table.cells.push_back({0, 0, 1, 1, true, "a", document_canonical::SourceBounds{0, 0, 1, 1}});
  table.cells.push_back({0, 1, 1, 1, false, "b", std::nullopt});
  CanonicalBlock block = paragraph(index, unit, "a\tb");
  block.role = CanonicalBlockRole::Table;
  BlockStructure structure;
  structure.table = table;
  block.structure = structure;
  block.geometry = document_canonical::BlockGeometry{0.1, 0.2, 0.5, 0.25};
  return block;
}

// A library holding `documents` rows with one source file and three units each.
database::Database library_with_documents(const std::vector<std::string>& ids) {
  auto database = testing::in_memory_release_library();
  exec_sql(database, "PRAGMA foreign_keys = ON");
  for (const auto& id : ids) {
    testing::insert_processing_document(database, id, std::string(64, id[0]));
    exec_sql(database, fmt::format("INSERT INTO document_source_files VALUES ('{0}', 1, 'source.pdf', "
                                   "'application/pdf', 'documents/{0}/source.pdf', 10, '{1}', 1, 1)",
                                   id, std::string(64, 'f')));
    for (int unit = 1; unit <= 3; ++unit) {
      exec_sql(database, fmt::format("INSERT INTO document_source_units VALUES ('{0}', {1}, 'page', '{1}', NULL, "
                                     "'', '{2}', 1, '{{}}', NULL, 1, 1)",
                                     id, unit, std::string(64, '0')));
    }
  }
  return database;
}

// Stores block rows matching `blocks` (the read check compares occurrences with them).
void store_block_rows(const database::Database& database, const std::string& id, const std::vector<CanonicalBlock>& blocks) {
  exec_sql(database, fmt::format("DELETE FROM document_source_blocks WHERE document_id = '{}'", id));
  for (const auto& block : blocks) {
    std::string text = block.text;
    std::string quoted;
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    exec_sql(database, fmt::format("INSERT INTO document_source_blocks VALUES ('{}', {}, {}, {}, '{}', '{}', NULL, "
                                   "'[]', NULL, NULL, '[]', '{{}}', '{}', 1)",
                                   id, block.block_index, block.block_ordinal, block.source_unit_number,
                                   document_canonical::canonical_block_role_word(block.role), quoted,
                                   std::string(64, 'c')));
  }
}

Result<void> write(const database::Database& database, const std::string& id, const std::vector<CanonicalBlock>& blocks) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    if (auto begun = connection.exec_batch("BEGIN IMMEDIATE"); !begun) return fail("sql", "begin");
    auto written = write_document_evidence(connection, id, blocks);
    (void)connection.exec_batch(written ? "COMMIT" : "ROLLBACK");
    return written;
  });
}

Result<void> check(const database::Database& database) {
  return database::with_connection(database, [](sqlite::Connection& connection) { return read_canonical_evidence(connection); });
}

std::string occurrences(const database::Database& database, const std::string& id) {
  return query_text(database, fmt::format("SELECT id, block_index, identity_state FROM document_evidence_occurrences "
                                          "WHERE document_id = '{}' ORDER BY block_index",
                                          id));
}

std::string links(const database::Database& database) {
  return query_text(database,
                    "SELECT o.block_index, l.target_node, l.kind, t.block_index FROM document_evidence_links l "
                    "JOIN document_evidence_occurrences o ON o.id = l.occurrence_id "
                    "LEFT JOIN document_evidence_occurrences t ON t.id = l.target_occurrence_id "
                    "ORDER BY o.block_index, l.target_node");
}

TEST(EvidenceStore, RewritingUnchangedBlocksKeepsIdentitiesAndRebuildsLinks) {
  auto database = library_with_documents({kDocA});
  const std::vector<CanonicalBlock> blocks = {
      with_node(paragraph(0, 1, "See note"), 1,
                {StructuralLink{2, StructuralLinkKind::Footnote}, StructuralLink{9, StructuralLinkKind::Citation},
                 StructuralLink{3, StructuralLinkKind::CrossReference}}),
      with_node(paragraph(1, 1, "The note"), 2),
      with_node(paragraph(2, 2, "Twin one"), 3),
      with_node(paragraph(3, 2, "Twin two"), 3),
      table_block(4, 3),
  };
  ASSERT_TRUE(write(database, kDocA, blocks));
  const std::string first = occurrences(database, kDocA);
  // Node 2 is held by one block; node 9 by none and node 3 by two: stored without target.
  EXPECT_EQ(links(database), "0|2|footnote|1\n0|3|cross_reference|NULL\n0|9|citation|NULL");
  EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_evidence_occurrences WHERE identity_state = 'exact'"),
            "5");
  EXPECT_EQ(query_text(database, "SELECT payload_json FROM document_evidence_payloads p JOIN "
                                 "document_evidence_occurrences o ON o.payload_sha256 = p.sha256 WHERE o.block_index = 4"),
            R"({"version":1,"role":"table","text":null,"table":{"rows":1,"columns":2,"cells":[{"row":0,"column":0,)"
            R"("rowSpan":1,"columnSpan":1,"header":true,"text":"a","bounds":null},{"row":0,"column":1,"rowSpan":1,)"
            R"("columnSpan":1,"header":false,"text":"b","bounds":null}],"columnHeaders":null}})");

  ASSERT_TRUE(write(database, kDocA, blocks));
  EXPECT_EQ(occurrences(database, kDocA), first);
  EXPECT_EQ(links(database), "0|2|footnote|1\n0|3|cross_reference|NULL\n0|9|citation|NULL");

  store_block_rows(database, kDocA, blocks);
  EXPECT_TRUE(check(database));
}

TEST(EvidenceStore, AmbiguousKeysGetFreshIdentitiesOnEveryWrite) {
  auto database = library_with_documents({kDocA});
  const std::vector<CanonicalBlock> twins = {paragraph(0, 1, "Same"), paragraph(1, 1, "Same")};
  ASSERT_TRUE(write(database, kDocA, twins));
  const std::string first = occurrences(database, kDocA);
  EXPECT_EQ(query_text(database, "SELECT group_concat(identity_state) FROM document_evidence_occurrences"),
            "ambiguous,ambiguous");
  ASSERT_TRUE(write(database, kDocA, twins));
  const std::string second = occurrences(database, kDocA);
  EXPECT_EQ(query_text(database, "SELECT group_concat(identity_state) FROM document_evidence_occurrences"),
            "ambiguous,ambiguous");
  for (const auto& line : {first.substr(0, 32), first.substr(first.find('\n') + 1, 32)}) {
    EXPECT_EQ(second.find(line), std::string::npos) << "identity " << line << " was kept";
  }

  // The two stored occurrences share a key; one new block with that key gets a fresh ambiguous
  // identity and both old rows go.
  ASSERT_TRUE(write(database, kDocA, {paragraph(0, 1, "Same")}));
  const std::string third = occurrences(database, kDocA);
  EXPECT_EQ(query_text(database, "SELECT count(*), identity_state FROM document_evidence_occurrences"), "1|ambiguous");
  EXPECT_EQ(second.find(third.substr(0, 32)), std::string::npos);
}

TEST(EvidenceStore, MovedBlockKeepsItsIdentity) {
  auto database = library_with_documents({kDocA});
  ASSERT_TRUE(write(database, kDocA, {paragraph(0, 1, "First"), paragraph(1, 1, "Second")}));
  const std::string before = query_text(
      database, "SELECT id FROM document_evidence_occurrences WHERE block_index = 1");
  ASSERT_TRUE(write(database, kDocA, {paragraph(0, 1, "New"), paragraph(1, 2, "Other"), paragraph(2, 1, "Second")}));
  EXPECT_EQ(query_text(database, "SELECT id || '|' || identity_state FROM document_evidence_occurrences "
                                 "WHERE block_index = 2"),
            before + "|exact");
  EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_evidence_occurrences"), "3");
}

TEST(EvidenceStore, DocumentsSharePayloadsUntilTheLastOneGoes) {
  auto database = library_with_documents({kDocA, kDocB});
  ASSERT_TRUE(write(database, kDocA, {paragraph(0, 1, "A")}));
  ASSERT_TRUE(write(database, kDocB, {paragraph(0, 2, "A")}));
  EXPECT_EQ(query_text(database, "SELECT sha256 FROM document_evidence_payloads"),
            "df5127a6e28a887e5f5400bf3bcc34a6f59acad38257bcdafb62839a9c22118f");
  exec_sql(database, "DELETE FROM documents WHERE id = '" + kDocA + "'");
  EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_evidence_payloads"), "1");
  exec_sql(database, "DELETE FROM documents WHERE id = '" + kDocB + "'");
  EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_evidence_payloads"), "0");
}

TEST(EvidenceStore, InvalidTextIsRefusedAndTheEarlierEvidenceStays) {
  auto database = library_with_documents({kDocA});
  ASSERT_TRUE(write(database, kDocA, {paragraph(0, 1, "Kept")}));
  const std::string before = occurrences(database, kDocA);
  for (const std::string& text : {std::string("line\rbreak"), std::string(250'001, 'x'), std::string("c1 \xC2\x85")}) {
    auto written = write(database, kDocA, {paragraph(0, 1, text)});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), document_canonical::invalid_canonical_evidence());
    EXPECT_EQ(occurrences(database, kDocA), before);
  }
  EXPECT_TRUE(write(database, kDocA, {paragraph(0, 1, std::string(250'000, 'x'))}));
  // A unit with no source file row is refused.
  EXPECT_EQ(write(database, kDocA, {paragraph(0, 7, "Far")}).error().code, "invalid_canonical_evidence");
}

TEST(EvidenceStore, LinkBetweenDocumentsIsAbortedByTheSchema) {
  auto database = library_with_documents({kDocA, kDocB});
  ASSERT_TRUE(write(database, kDocA, {paragraph(0, 1, "A")}));
  ASSERT_TRUE(write(database, kDocB, {paragraph(0, 1, "B")}));
  EXPECT_THROW(
      {
        try {
          exec_sql(database,
                   "INSERT INTO document_evidence_links SELECT a.id, 1, 'footnote', b.id FROM "
                   "document_evidence_occurrences a, document_evidence_occurrences b WHERE a.document_id = '" +
                       kDocA + "' AND b.document_id = '" + kDocB + "'");
        } catch (const std::runtime_error& error) {
          EXPECT_NE(std::string(error.what()).find("Evidence links must retain their source document"),
                    std::string::npos)
              << error.what();
          throw;
        }
      },
      std::runtime_error);
  EXPECT_THROW(exec_sql(database, "UPDATE document_evidence_payloads SET payload_json = '[]'"), std::runtime_error);
}

TEST(EvidenceStore, ReadCheckRefusesEveryKindOfDamage) {
  struct Case {
    const char* label;
    std::string damage;
  };
  const std::string big_payload = "'\"" + std::string(7'999'999, 'x') + "\"'";
  const std::vector<Case> cases = {
      {"payload hash differs", "INSERT INTO document_evidence_payloads VALUES ('" + std::string(64, '0') +
                                   "', '{\"version\":1,\"role\":\"paragraph\",\"text\":\"A\",\"table\":null}')"},
      {"payload of 8,000,001 bytes", "INSERT INTO document_evidence_payloads VALUES ('" + std::string(64, '1') +
                                         "', " + big_payload + ")"},
      {"unparsable location", "UPDATE document_evidence_occurrences SET location_json = '{}' WHERE block_index = 0"},
      {"block missing", "DELETE FROM document_source_blocks WHERE block_index = 0"},
      {"block of another unit", "UPDATE document_source_blocks SET source_unit_number = 2 WHERE block_index = 0"},
      {"block of another text", "UPDATE document_source_blocks SET text = 'Other' WHERE block_index = 0"},
      {"block of another role", "UPDATE document_source_blocks SET role = 'heading' WHERE block_index = 0"},
      {"cell bounds count", "UPDATE document_evidence_occurrences SET location_json = "
                            "json_set(location_json, '$.cellBounds', json('[]')) WHERE block_index = 1"},
      {"negative normalized width",
       "UPDATE document_evidence_occurrences SET location_json = json_set(location_json, '$.normalizedBounds', "
       "json('{\"x\":0.0,\"y\":0.0,\"width\":-1.0,\"height\":1.0}')) WHERE block_index = 1"},
      {"cross-document link",
       "DROP TRIGGER document_evidence_link_authority; INSERT INTO document_evidence_links SELECT a.id, 1, "
       "'footnote', b.id FROM document_evidence_occurrences a, document_evidence_occurrences b WHERE a.document_id = '" +
           kDocA + "' AND b.document_id = '" + kDocB + "' LIMIT 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto database = library_with_documents({kDocA, kDocB});
    const std::vector<CanonicalBlock> blocks = {paragraph(0, 1, "A"), table_block(1, 1)};
    ASSERT_TRUE(write(database, kDocA, blocks));
    ASSERT_TRUE(write(database, kDocB, {paragraph(0, 1, "B")}));
    store_block_rows(database, kDocA, blocks);
    store_block_rows(database, kDocB, {paragraph(0, 1, "B")});
    ASSERT_TRUE(check(database));
    exec_sql(database, c.damage);
    auto checked = check(database);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().message, "Stored canonical evidence is unsupported, corrupt, or inconsistent.");
  }
}

}  // namespace
}  // namespace tamrel::document_canonical_store
