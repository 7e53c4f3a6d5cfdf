#include "data_repairs/data_repairs.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/hash.h"
#include "platform/wall_clock.h"
#include "tests/support/temporary_directory.h"
#include "tests/database/schema_fixtures.h"

namespace tamrel::data_repairs {
namespace {

using database::testing::build_public_library;
using database::testing::describe;
using database::testing::open_file;
using database::testing::query_int;
using database::testing::query_text;
using database::testing::run_sql;
using database::testing::SyntheticPublicTable;
using tamrel::testing::TemporaryDirectory;

constexpr std::int64_t kNow = 1'700'000'000'000;

int count_begin(unsigned, void* begins, void* statement, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (sql != nullptr && std::strncmp(sql, "BEGIN", 5) == 0) ++*static_cast<int*>(begins);
  return 0;
}

// A public library at schema 7 (source blocks, chunks, citations and artifact metadata present).
class DataRepairs : public ::testing::Test {
 protected:
  DataRepairs() : clock_(kNow), installed_(clock_) {
    build_public_library(path(), table_, 7);
    connection_ = std::make_unique<sqlite::Connection>(open_file(path()));
  }

  [[nodiscard]] std::filesystem::path path() const { return scratch_ / "library.sqlite3"; }
  sqlite::Connection& connection() { return *connection_; }

  std::vector<std::int64_t> repair_rows() {
    std::vector<std::int64_t> versions;
    auto statement = connection().prepare("SELECT version FROM data_repairs ORDER BY version");
    while (statement && statement->step().value_or(false)) versions.push_back(statement->read_int64(0).value_or(-1));
    return versions;
  }

  void record_repair(std::int64_t version, std::string_view name, std::string_view checksum) {
    run_sql(connection(), fmt::format("INSERT INTO data_repairs VALUES ({}, '{}', '{}', 0, 0)", version, name, checksum));
  }

  // The number of BEGIN statements `action` runs on the connection.
  template <class Action>
  int begins_during(Action action) {
    int begins = 0;
    sqlite3_trace_v2(connection().handle(), SQLITE_TRACE_STMT, count_begin, &begins);
    action();
    sqlite3_trace_v2(connection().handle(), 0, nullptr, nullptr);
    return begins;
  }

  TemporaryDirectory scratch_;
  SyntheticPublicTable table_;
  platform::FakeWallClock clock_;
  platform::ScopedWallClock installed_;
  std::unique_ptr<sqlite::Connection> connection_;
};

TEST_F(DataRepairs, ContractsHashToTheirRecordedChecksums) {
  for (const DataRepair& repair : DATA_REPAIRS) EXPECT_TRUE(verify_data_repair_contract(repair).has_value());
  DataRepair stale = DATA_REPAIRS[1];
  stale.contract = "canonical_block_hashes_v2|changed";
  EXPECT_EQ(verify_data_repair_contract(stale),
            std::unexpected(std::string(
                "Data repair 2 has a stale implementation-contract checksum in this application build.")));
  const std::array<DataRepair, 1> stale_table{stale};
  EXPECT_EQ(read_data_repair_ledger(connection(), stale_table), verify_data_repair_contract(stale));
}

TEST_F(DataRepairs, RunsTheRepairsOfTheSchemaVersionOnceEach) {
  ASSERT_TRUE(apply_pending_data_repairs(connection(), 1).has_value());
  EXPECT_TRUE(repair_rows().empty());
  ASSERT_TRUE(apply_pending_data_repairs(connection(), 6).has_value());
  EXPECT_EQ(repair_rows(), (std::vector<std::int64_t>{1, 2}));
  // Nothing to change is still recorded, with 0 changed rows and the clock's time.
  EXPECT_EQ(query_int(connection(), "SELECT COUNT(*) FROM data_repairs WHERE changed_rows = 0 AND applied_at = " +
                                        std::to_string(kNow)),
            2);
  ASSERT_TRUE(apply_pending_data_repairs(connection(), 30).has_value());
  EXPECT_EQ(repair_rows(), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_TRUE(read_data_repair_ledger(connection()).has_value());
  // A full ledger starts no transaction.
  EXPECT_EQ(begins_during([&] { EXPECT_TRUE(apply_pending_data_repairs(connection(), 30).has_value()); }), 0);
}

TEST_F(DataRepairs, LedgerRowsThisBuildDoesNotKnowAreRefused) {
  record_repair(4, "future_repair", DATA_REPAIRS[0].checksum);
  EXPECT_EQ(read_data_repair_ledger(connection()),
            std::unexpected(std::string("Data repair 4 is not recognized by this application build.")));
  run_sql(connection(), "DELETE FROM data_repairs");
  record_repair(2, "canonical_block_hashes", std::string(64, '0'));
  EXPECT_EQ(read_data_repair_ledger(connection()),
            std::unexpected(std::string("Data repair 2 is not recognized by this application build.")));
  run_sql(connection(), "DELETE FROM data_repairs");
  record_repair(1, "canonical_semantic_chunk_hashes", std::string(64, '0'));
  int begins = begins_during([&] {
    EXPECT_EQ(apply_pending_data_repairs(connection(), 30),
              std::unexpected(std::string(
                  "Data repair 1 does not match this application build. The database was not modified.")));
  });
  EXPECT_EQ(begins, 0);
  run_sql(connection(), "DROP TABLE data_repairs");
  EXPECT_EQ(read_data_repair_ledger(connection()),
            std::unexpected(std::string("The data repair ledger is missing from the public schema baseline.")));
}

TEST_F(DataRepairs, ChunkHashesFollowTheLocatorRuleAndCorrectRowsAreLeftAlone) {
  const std::string locator = R"({"unitKind":"page","unitNumbers":[1,2],"assetIds":["a"]})";
  const std::string expected_first = sha256_hex("locator=page:1,2|time=none|assets=a|types=paragraph,table|heading=|text=Hello");
  const std::string timed = R"({"unitKind":"time_segment","unitNumbers":[3],"timeRangeMs":{"start":5,"end":9}})";
  const std::string correct = sha256_hex("locator=time_segment:3|time=5-9|assets=|types=|heading=Intro|text=Later");
  run_sql(connection(), "INSERT INTO document_semantic_chunk_sources VALUES ('d1', 0, '" + locator +
                            "', 'Hello', '[\"paragraph\",\"table\"]', NULL, 'stale'),"
                            " ('d1', 1, '" + timed + "', 'Later', '[]', 'Intro', '" + correct + "')");
  auto changed = repair_canonical_semantic_chunk_hashes(connection());
  EXPECT_EQ(changed, std::int64_t{1}) << describe(changed);
  EXPECT_EQ(query_text(connection(), "SELECT content_sha256 FROM document_semantic_chunk_sources WHERE chunk_index = 0"),
            expected_first);
}

TEST_F(DataRepairs, BlockHashesUseTheRoleAsStored) {
  run_sql(connection(), "INSERT INTO documents (id, title) VALUES ('d1', 'Book');"
                        "INSERT INTO document_source_blocks (document_id, block_index, block_ordinal, source_unit_number,"
                        " role, text, heading_path_json, asset_ids_json, content_sha256)"
                        " VALUES ('d1', 0, 4, 2, 'Paragraph', 'T', '[\"A\",\"B\"]', '[\"x\",\"y\"]', 'stale')");
  ASSERT_EQ(repair_canonical_block_hashes(connection()), std::int64_t{1});
  EXPECT_EQ(query_text(connection(), "SELECT content_sha256 FROM document_source_blocks"),
            sha256_hex("unit=2|ordinal=4|role=Paragraph|headings=A > B|assets=x,y|text=T"));
  EXPECT_EQ(repair_canonical_block_hashes(connection()), std::int64_t{0});
}

TEST_F(DataRepairs, ArtifactTitleRepairRestoresOnlyLearnerTitlesNotDerivedFromTheFileName) {
  struct Case {
    const char* label;
    std::string filename;
    std::string format;
    std::string source_title;
    std::string current_title;  // documents.title; the metadata titles are "Generated"
    bool restored;
  };
  const std::vector<Case> cases{
      {"learner title", "notes.pdf", "pdf", "My biology notes", "Generated", true},
      {"stem with both _ and - and both as spaces", "cell_bio-notes.pdf", "pdf", "cell bio notes", "Generated", true},
      {"stem in another case after an extension in another case", " Lecture_One.PDF ", "pdf", "lecture one",
       "Generated", false},
      {"the whole name", "draft.docx", "pdf", "draft.docx", "Generated", false},
      {"stem with - as spaces", "week-one.pdf", "pdf", "Week One", "Generated", false},
      {"title changed since", "notes.pdf", "pdf", "My biology notes", "Renamed by learner", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string id = "doc" + std::to_string(i);
    auto insert = connection().prepare(
        "INSERT INTO documents (id, title, updated_at, revision) VALUES (?1, ?2, 5, 3)");
    ASSERT_TRUE(insert && insert->bind_all(id, c.current_title) && insert->execute());
    insert = connection().prepare("INSERT INTO source_citation_snapshots VALUES (?1, ?2, ?3, ?4)");
    ASSERT_TRUE(insert && insert->bind_all(id, c.source_title, c.filename, c.format) && insert->execute());
    insert = connection().prepare("INSERT INTO document_artifact_metadata VALUES (?1, 'Generated', 'Generated', 7)");
    ASSERT_TRUE(insert && insert->bind_all(id) && insert->execute());
  }
  std::int64_t expected_count = 0;
  for (const Case& c : cases) expected_count += c.restored ? 1 : 0;
  EXPECT_EQ(repair_document_artifact_user_edits(connection()), expected_count);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.label);
    const std::string id = "'doc" + std::to_string(i) + "'";
    const std::string title = query_text(connection(), "SELECT title FROM documents WHERE id = " + id);
    if (c.restored) {
      EXPECT_EQ(title, c.source_title);
      EXPECT_EQ(query_int(connection(), "SELECT revision FROM documents WHERE id = " + id), 4);
      EXPECT_EQ(query_int(connection(), "SELECT updated_at FROM documents WHERE id = " + id), kNow);
      EXPECT_EQ(query_int(connection(), "SELECT applied_document_title IS NULL FROM document_artifact_metadata"
                                        " WHERE document_id = " + id),
                1);
    } else {
      EXPECT_EQ(title, c.current_title);
      EXPECT_EQ(query_int(connection(), "SELECT revision FROM documents WHERE id = " + id), 3);
    }
  }
}

TEST_F(DataRepairs, LostOwnershipRollsBackTheWholeRepair) {
  run_sql(connection(),
          "INSERT INTO documents (id, title) VALUES ('d1', 'Book');"
          "INSERT INTO document_source_blocks (document_id, block_index, block_ordinal, source_unit_number, role, text,"
          " content_sha256) VALUES ('d1', 0, 0, 1, 'paragraph', 'a', 'stale-0'), ('d1', 1, 1, 1, 'paragraph', 'b', 'stale-1');"
          // Another writer: repairing block 0 moves the stored hash of block 1 away from what the repair read.
          "CREATE TRIGGER move_block_1 AFTER UPDATE OF content_sha256 ON document_source_blocks WHEN NEW.block_index = 0"
          " BEGIN UPDATE document_source_blocks SET content_sha256 = 'moved' WHERE block_index = 1; END;");
  auto applied = apply_pending_data_repairs(connection(), 6);
  EXPECT_EQ(applied, std::unexpected(std::string("Canonical block hash repair lost ownership of document d1 block 1.")))
      << describe(applied);
  EXPECT_EQ(query_int(connection(), "SELECT COUNT(*) FROM document_source_blocks WHERE content_sha256 LIKE 'stale-%'"), 2);
  EXPECT_EQ(repair_rows(), (std::vector<std::int64_t>{1}));
  EXPECT_FALSE(connection().in_transaction());
}

TEST_F(DataRepairs, UndecodableLocatorFailsRepair1AndKeepsNoHashOfThatRun) {
  const std::string locator = R"({"unitKind":"page","unitNumbers":[1]})";
  run_sql(connection(), "INSERT INTO document_semantic_chunk_sources VALUES ('d1', 0, '" + locator +
                            "', 'Hello', '[]', NULL, 'stale'), ('d1', 1, '{\"unitKind\":\"scroll\"}', 'x', '[]', NULL,"
                            " 'stale')");
  auto applied = apply_pending_data_repairs(connection(), 6);
  ASSERT_FALSE(applied.has_value());
  EXPECT_TRUE(applied.error().starts_with("Could not decode canonical source locator for document d1 chunk 1: "))
      << applied.error();
  EXPECT_EQ(query_int(connection(), "SELECT COUNT(*) FROM document_semantic_chunk_sources WHERE content_sha256 = 'stale'"),
            2);
  EXPECT_TRUE(repair_rows().empty());
}

TEST_F(DataRepairs, ClockFailureFailsTheRepairUnrecorded) {
  clock_.fail_with("The system clock is before the Unix epoch.");
  EXPECT_EQ(apply_pending_data_repairs(connection(), 6),
            std::unexpected(std::string("The system clock is before the Unix epoch.")));
  EXPECT_TRUE(repair_rows().empty());
}

TEST_F(DataRepairs, CountsStopAtTheLargestValue) {
  EXPECT_EQ(saturating_increment(41), 42);
  EXPECT_EQ(saturating_increment(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace tamrel::data_repairs
