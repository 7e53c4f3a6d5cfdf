// Long runs of the public migrations: the evidence backfill at its block bound, and a child
// process killed at random points while it applies the synthetic chain.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "database/entry.h"
#include "database/public_migrations.h"
#include "tests/support/temporary_directory.h"
#include "tests/database/schema_fixtures.h"

namespace tamrel::database {
namespace {

using testing::build_public_library;
using testing::open_file;
using testing::query_int;
using testing::run_sql;
using testing::synthetic_schema;
using testing::SyntheticPublicTable;
using tamrel::testing::TemporaryDirectory;

class CountingEvidenceWriter final : public document_canonical::DocumentEvidenceWriter {
 public:
  Result<void> write_document_evidence(sqlite::Connection&, std::string_view, std::span<const document_canonical::CanonicalBlock> blocks,
                                       const document_canonical::BlockAttributeObjects& attributes) const override {
    blocks_written += blocks.size();
    attribute_objects += attributes.size();
    return {};
  }
  mutable std::size_t blocks_written = 0;
  mutable std::size_t attribute_objects = 0;
};

TEST(PublicMigrations, EvidenceBackfillTakesAMillionBlocksOfOneDocumentAndRefusesOneMore) {
  const SyntheticPublicTable table;
  for (const auto& [blocks, accepted] : std::vector<std::pair<int, bool>>{{1'000'000, true}, {1'000'001, false}}) {
    SCOPED_TRACE(blocks);
    TemporaryDirectory scratch;
    const auto path = scratch / "library.sqlite3";
    build_public_library(path, table, 17);
    auto connection = open_file(path);
    run_sql(connection, "PRAGMA foreign_keys = ON; INSERT INTO documents (id, title) VALUES ('d1', 'Book');");
    run_sql(connection, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
                            std::to_string(blocks) +
                            ") INSERT INTO document_source_blocks (document_id, block_index, block_ordinal, "
                            "source_unit_number, role, text) SELECT 'd1', i, i, 1, 'paragraph', 'text' FROM n;");
    const OpenCheckRegistry checks;
    const CountingEvidenceWriter writer;
    auto applied =
        run_public_migrations(connection, synthetic_schema(table.first(18), checks, built_in_release_catalogue(), writer));
    if (accepted) {
      ASSERT_TRUE(applied.has_value()) << applied.error();
      EXPECT_EQ(writer.blocks_written, 1'000'000U);
      EXPECT_EQ(writer.attribute_objects, 1'000'000U);
      EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 18);
    } else {
      EXPECT_EQ(applied, std::unexpected(std::string("Stored canonical evidence is unsupported, corrupt, or inconsistent.")));
      EXPECT_EQ(writer.blocks_written, 0U);
      EXPECT_EQ(query_int(connection, "PRAGMA user_version"), 17);
    }
  }
}

// Every synthetic entry writes a few thousand rows, so that a kill lands inside migrations too.
SyntheticPublicTable heavy_synthetic_table() {
  SyntheticPublicTable table;
  for (std::int64_t version = 3; version <= 30; ++version) {
    if (version == 6 || version == 7 || version == 14 || version == 15 || (version >= 18 && version <= 21)) continue;
    const std::string name = "synthetic_step_" + std::to_string(version);
    table.replace_sql(version, "CREATE TABLE " + name + " (value INTEGER); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                               "SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO " + name + " SELECT i FROM n;");
  }
  return table;
}

void apply_chain_in_child(const std::filesystem::path& path, const SyntheticPublicTable& table) {
  const OpenCheckRegistry checks;
  auto connection = sqlite::open_connection(path, sqlite::open_flags::library, sqlite::ConnectionOrigin::own);
  if (!connection || !connection->exec_batch("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;")) _exit(2);
  const LibrarySchema schema = synthetic_schema(table.all(), checks);
  // Entry 1 creates the ledger the runner reads; a library killed before it committed starts again.
  if (!testing::table_exists(*connection, "schema_migrations") &&
      !apply_public_migration(*connection, table.all()[0], schema)) {
    _exit(1);
  }
  auto applied = run_public_migrations(*connection, schema);
  _exit(applied ? 0 : 1);
}

// Runs the chain in a child and, when `delay` is given, kills it with SIGKILL after that long
// unless it ended first.
void run_child(const std::filesystem::path& path, const SyntheticPublicTable& table,
               std::optional<std::chrono::microseconds> delay) {
  const pid_t child = fork();
  if (child == 0) apply_chain_in_child(path, table);
  ASSERT_GT(child, 0);
  if (delay) {
    std::this_thread::sleep_for(*delay);
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!delay) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST(LibraryOpen, KilledMigrationChildLeavesAnExactLedgerPrefix) {
  const SyntheticPublicTable table = heavy_synthetic_table();
  TemporaryDirectory scratch;
  // One uninterrupted run tells how long the chain takes here.
  const auto started = std::chrono::steady_clock::now();
  run_child(scratch / "timing.sqlite3", table, std::nullopt);
  const auto full_run = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::int64_t> delay(0, full_run.count() + full_run.count() / 5);
  int file_number = 0;
  int kills = 0;
  int completed_files = 0;
  std::filesystem::path path = scratch / "library-0.sqlite3";
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    run_child(path, table, std::chrono::microseconds(delay(random)));
    ++kills;
    auto connection = open_file(path);
    const std::int64_t user_version = query_int(connection, "PRAGMA user_version");
    if (!testing::table_exists(connection, "schema_migrations")) {
      EXPECT_EQ(user_version, 0);
      continue;
    }
    const std::vector<std::int64_t> ledger = testing::ledger_versions(connection);
    EXPECT_EQ(ledger, testing::versions_from(1, static_cast<std::int64_t>(ledger.size())));
    EXPECT_EQ(user_version, ledger.empty() ? 0 : ledger.back());
    const OpenCheckRegistry checks;
    if (!ledger.empty()) {
      EXPECT_EQ(verify_migration_ledger(connection, synthetic_schema(table.all(), checks)), ledger.back());
    }
    if (ledger.size() == 30) {
      ++completed_files;
      path = scratch / ("library-" + std::to_string(++file_number) + ".sqlite3");
    }
  }
  EXPECT_EQ(kills, 50);
  // The kills landed across the chain, not all before or after it.
  EXPECT_GT(completed_files, 0);
  EXPECT_LT(completed_files, 50);
}

}  // namespace
}  // namespace tamrel::database
