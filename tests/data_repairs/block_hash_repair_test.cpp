#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data_repairs/data_repairs.h"
#include "document_canonical/content_hashes.h"
#include "platform/wall_clock.h"
#include "tests/database/schema_fixtures.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::data_repairs {
namespace {

using database::testing::build_public_library;
using database::testing::open_file;
using database::testing::query_int;
using database::testing::query_text;
using database::testing::run_sql;
using database::testing::SyntheticPublicTable;

constexpr std::int64_t kNow = 1'700'000'000'000;

// A public library at schema 7 with one document "d1" and no source blocks yet.
class BlockHashRepair : public ::testing::Test {
 protected:
  BlockHashRepair() : clock_(kNow), installed_(clock_) {
    build_public_library(scratch_ / "library.sqlite3", table_, 7);
    connection_ = std::make_unique<sqlite::Connection>(open_file(scratch_ / "library.sqlite3"));
    run_sql(*connection_, "INSERT INTO documents (id, title) VALUES ('d1', 'Book')");
  }

  void insert_block(int index, std::string_view headings, std::string_view hash) {
    run_sql(*connection_, fmt::format("INSERT INTO document_source_blocks (document_id, block_index, block_ordinal, "
                                      "source_unit_number, role, text, heading_path_json, asset_ids_json, content_sha256) "
                                      "VALUES ('d1', {}, 0, 3, 'paragraph', 'Hello', '{}', '[]', '{}')",
                                      index, headings, hash));
  }

  tamrel::testing::TemporaryDirectory scratch_;
  SyntheticPublicTable table_;
  platform::FakeWallClock clock_;
  platform::ScopedWallClock installed_;
  std::unique_ptr<sqlite::Connection> connection_;
};

constexpr std::string_view kIntroGoals = R"(["Intro","Goals"])";
constexpr std::string_view kRepairedHash = "bc8d0833e695e1c60bab7bdf824a8c2037132182e01ccd468d92e56278e5c86a";

TEST_F(BlockHashRepair, RepairsStaleRowsToTheBlockContentHashAndLeavesCorrectOnes) {
  insert_block(0, kIntroGoals, "stale");
  ASSERT_EQ(repair_canonical_block_hashes(*connection_), std::int64_t{1});
  EXPECT_EQ(query_text(*connection_, "SELECT content_sha256 FROM document_source_blocks"), kRepairedHash);
  // The typed hash and the stored-role hash agree on a canonical role word.
  const std::vector<std::string> headings{"Intro", "Goals"};
  EXPECT_EQ(document_canonical::canonical_block_content_hash(3, 0, document_canonical::CanonicalBlockRole::Paragraph,
                                                             "Hello", headings, {}),
            kRepairedHash);
  EXPECT_EQ(repair_canonical_block_hashes(*connection_), std::int64_t{0});
}

TEST_F(BlockHashRepair, UndecodableHeadingPathFailsAndKeepsNoHashOfTheRun) {
  insert_block(0, kIntroGoals, "stale-0");
  insert_block(1, "{}", "stale-1");
  auto applied = apply_pending_data_repairs(*connection_, 6);
  ASSERT_FALSE(applied.has_value());
  EXPECT_TRUE(applied.error().starts_with("Could not decode canonical heading path for document d1 block 1: "))
      << applied.error();
  EXPECT_EQ(query_int(*connection_, "SELECT COUNT(*) FROM document_source_blocks WHERE content_sha256 LIKE 'stale-%'"),
            2);
  EXPECT_FALSE(connection_->in_transaction());
}

TEST_F(BlockHashRepair, AnotherWriterMovingALaterRowEndsTheRepair) {
  insert_block(0, kIntroGoals, "stale-0");
  insert_block(1, kIntroGoals, "stale-1");
  run_sql(*connection_, "CREATE TRIGGER move_later AFTER UPDATE OF content_sha256 ON document_source_blocks "
                        "WHEN NEW.block_index = 0 BEGIN "
                        "UPDATE document_source_blocks SET content_sha256 = 'moved' WHERE block_index = 1; END;");
  auto repaired = repair_canonical_block_hashes(*connection_);
  ASSERT_FALSE(repaired.has_value());
  EXPECT_EQ(repaired.error(), "Canonical block hash repair lost ownership of document d1 block 1.");
}

}  // namespace
}  // namespace tamrel::data_repairs
