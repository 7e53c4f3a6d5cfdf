#include "documents/document_repository.h"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include "tests/support/library_rows.h"
#include "tests/support/release_library.h"

namespace tamrel {
namespace {

using testing::exec_sql;

const std::string kDoc(32, 'a');
const std::string kOther(32, 'b');
const std::string kDeck(32, 'd');
const std::string kLinkedDeck(32, 'e');

template <class Read>
auto on_connection(const database::Database& database, Read read) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<std::remove_cvref_t<decltype(*read(connection))>> {
    auto value = read(connection);
    if (!value) return fail("sql", value.error().display_text());
    return std::move(*value);
  });
}

database::Database library() {
  auto database = testing::in_memory_release_library();
  exec_sql(database, "PRAGMA foreign_keys = ON");
  testing::insert_processing_document(database, kDoc, std::string(64, '1'));
  testing::insert_processing_document(database, kOther, std::string(64, '2'));
  for (const auto& deck : {kDeck, kLinkedDeck}) {
    exec_sql(database, fmt::format("INSERT INTO decks (id, name, created_at, updated_at) VALUES ('{}', 'Deck', 1, 1)", deck));
  }
  return database;
}

TEST(DocumentRepository, RecordAndListComputeTheLiveDeckAndRejectedEvidence) {
  auto database = library();
  exec_sql(database, fmt::format("UPDATE documents SET generated_deck_id = '{}', ocr_mean_confidence = 0.5 WHERE id = '{}'",
                                 kDeck, kDoc));
  auto record = on_connection(database, [](sqlite::Connection& c) { return read_document_row_with_source_path(c, kDoc); });
  ASSERT_TRUE(record);
  ASSERT_TRUE(*record);
  EXPECT_EQ((*record)->row.generated_deck_id, kDeck);
  EXPECT_EQ((*record)->row.ocr_mean_confidence, 0.5);
  EXPECT_EQ((*record)->row.rejected_evidence_count, 0);
  EXPECT_EQ((*record)->source_relative_path, "documents/" + kDoc + "/source.pdf");
  EXPECT_TRUE(on_connection(database, [](sqlite::Connection& c) { return document_has_live_deck(c, kDoc); }).value());

  // A soft-deleted deck reads as none, in the record and the list, and is not live.
  exec_sql(database, fmt::format("UPDATE decks SET deleted_at = 5 WHERE id = '{}'", kDeck));
  record = on_connection(database, [](sqlite::Connection& c) { return read_document_row_with_source_path(c, kDoc); });
  EXPECT_EQ((*record)->row.generated_deck_id, std::nullopt);
  auto rows = on_connection(database, [](sqlite::Connection& c) { return read_document_rows(c, 10); });
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->front().generated_deck_id, std::nullopt);
  EXPECT_FALSE(on_connection(database, [](sqlite::Connection& c) { return document_has_live_deck(c, kDoc); }).value());
  exec_sql(database, fmt::format("INSERT INTO document_decks VALUES ('{}', '{}', NULL, 1)", kDoc, kLinkedDeck));
  EXPECT_TRUE(on_connection(database, [](sqlite::Connection& c) { return document_has_live_deck(c, kDoc); }).value());

  // Rejected evidence: only partial windows covering an active source of unchanged hash and contract.
  const std::string contract(64, 'c');
  const std::string hash(64, 'h');
  exec_sql(database, fmt::format(
                         "INSERT INTO knowledge_sources (id, kind, owner_id, segment_key, parent_key, owner_revision, "
                         "content_hash, record_json, active, document_id, extraction_contract, created_at, updated_at) "
                         "VALUES ('{0}', 'document', '{1}', 's', '0', '1', '{2}', '{{}}', 1, '{1}', '{3}', 1, 1);"
                         "INSERT INTO knowledge_analysis_windows VALUES ('{4}', '{1}', '{3}', 'partial', 1, 3, '{{}}', 1, 1);"
                         "INSERT INTO knowledge_analysis_windows VALUES ('{5}', '{1}', '{3}', 'partial', 1, 4, '{{}}', 1, 1);"
                         "INSERT INTO knowledge_analysis_windows VALUES ('{6}', '{1}', '{3}', 'complete', 1, 8, '{{}}', 1, 1);"
                         "INSERT INTO knowledge_analysis_sources VALUES ('{4}', '{0}', '{2}');"
                         "INSERT INTO knowledge_analysis_sources VALUES ('{5}', '{0}', '{7}');"
                         "INSERT INTO knowledge_analysis_sources VALUES ('{6}', '{0}', '{2}');",
                         std::string(32, '5'), kDoc, hash, contract, std::string(32, '6'), std::string(32, '7'),
                         std::string(32, '8'), std::string(64, 'x')));
  record = on_connection(database, [](sqlite::Connection& c) { return read_document_row_with_source_path(c, kDoc); });
  EXPECT_EQ((*record)->row.rejected_evidence_count, 3);
  exec_sql(database, "UPDATE knowledge_sources SET active = 0");
  record = on_connection(database, [](sqlite::Connection& c) { return read_document_row_with_source_path(c, kDoc); });
  EXPECT_EQ((*record)->row.rejected_evidence_count, 0);

  auto missing = on_connection(database, [](sqlite::Connection& c) {
    return read_document_row_with_source_path(c, std::string(32, '9'));
  });
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST(DocumentRepository, ListOrderLimitAndDecodingFailures) {
  auto database = library();
  exec_sql(database, "UPDATE documents SET updated_at = 7");
  auto rows = on_connection(database, [](sqlite::Connection& c) { return read_document_rows(c, 10); });
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].id, kDoc);
  EXPECT_EQ((*rows)[1].id, kOther);
  EXPECT_TRUE(on_connection(database, [](sqlite::Connection& c) { return read_document_rows(c, 0); })->empty());
  EXPECT_TRUE(on_connection(database, [](sqlite::Connection& c) { return document_exists(c, kDoc); }).value());
  EXPECT_FALSE(on_connection(database, [](sqlite::Connection& c) { return document_has_active_study_guide(c, kDoc); })
                   .value());
  exec_sql(database, fmt::format("INSERT INTO document_study_guides VALUES ('{}', '{}', 'p', NULL, 1, 1, 1, 1, '{{}}', "
                                 "'', 'active', 1, 1, 1)",
                                 std::string(32, '3'), kDoc));
  EXPECT_TRUE(on_connection(database, [](sqlite::Connection& c) { return document_has_active_study_guide(c, kDoc); })
                  .value());

  // A wrong storage class in one row fails the whole list and names the column.
  // The strict table refuses such a value, so the rows are copied into a plain table first.
  exec_sql(database, fmt::format("PRAGMA foreign_keys = OFF; ALTER TABLE documents RENAME TO strict_documents; "
                                 "CREATE TABLE documents AS SELECT * FROM strict_documents; "
                                 "UPDATE documents SET ocr_mean_confidence = 'high' WHERE id = '{}'",
                                 kOther));
  auto failed = on_connection(database, [](sqlite::Connection& c) { return read_document_rows(c, 10); });
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message.find("12"), std::string::npos) << failed.error().message;
}

TEST(DocumentRepository, EvenlySpacedDistinctSelection) {
  struct Case {
    std::vector<std::string> values;
    std::size_t wanted;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{"b", "a", "b"}, 2, {"a", "b"}},
      {{"e", "c", "a", "d", "b"}, 2, {"a", "e"}},
      {{"b", "a"}, 1, {"b"}},
      {{"a", "b", "c"}, 1, {"b"}},
      {{"a", "b", "c", "d", "e"}, 3, {"a", "c", "e"}},
      {{"a", "b", "c", "d", "e", "f"}, 4, {"a", "b", "d", "f"}},
      {{"a", "b"}, 0, {}},
      {{}, 2, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(select_evenly_spaced_distinct(c.values, c.wanted), c.expected);
  }
}

}  // namespace
}  // namespace tamrel
