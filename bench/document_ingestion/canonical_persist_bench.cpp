// Canonical persistence of a large PDF record (2,000 pages, 100,000 blocks, 4,000 assets, 10,000
// chunks and the page derivatives of 2,000 pages) into a fresh library, against sqlite3 replaying
// the very rows persistence stored as INSERT statements in one transaction on a fresh library of
// the same schema. Also the re-persist of the unchanged record (identities carried over). Medians
// of 5; the last line is the ratio of the first persist.
#include <fmt/format.h>
#include <stdlib.h>

#include <fstream>

#include "bench/ratio_line.h"
#include "document_ingestion/persistence/canonical_persistence.h"
#include "synthetic_library.h"

namespace tamrel::bench {
namespace {

constexpr int kRounds = 5;
const std::string kDocument(32, 'a');

// The tables persistence writes, in the order it writes them.
const std::vector<std::string> kWrittenTables = {
    "document_pages",         "document_semantic_elements",      "document_semantic_chunks",
    "document_source_files",  "document_source_units",           "document_source_blocks",
    "document_source_assets", "document_semantic_chunk_sources", "document_evidence_payloads",
    "document_evidence_occurrences", "document_evidence_links"};

std::string replay_sql(const database::Database& database) {
  std::string sql = "PRAGMA foreign_keys = ON;\nPRAGMA synchronous = FULL;\nBEGIN IMMEDIATE;\n";
  auto built = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    for (const auto& table : kWrittenTables) {
      auto columns = connection.prepare("SELECT group_concat('quote(' || name || ')', ' || '','' || ') FROM "
                                        "pragma_table_info('" + table + "')");
      if (!columns || !columns->step().value_or(false)) return fail("sql", "columns of " + table);
      const std::string expression = columns->read_text(0).value();
      auto rows = connection.prepare("SELECT 'INSERT INTO " + table + " VALUES (' || " + expression +
                                     " || ');' FROM " + table);
      if (!rows) return fail("sql", rows.error().display_text());
      while (rows->step().value_or(false)) {
        sql += rows->read_text(0).value();
        sql += '\n';
      }
    }
    return {};
  });
  if (!built) throw std::runtime_error(built.error().message);
  sql += "COMMIT;\n";
  return sql;
}

double time_persist(const database::Database& database, const CanonicalDocument& record,
                    const document_ingestion::PageDerivatives& pages) {
  const auto start = Clock::now();
  auto persisted = document_ingestion::persist_canonical_document(database, kDocument, record, pages,
                                                                  DocumentFormat::Pdf, 1'700'000'000'000, false);
  const double seconds = seconds_since(start);
  if (!persisted) throw std::runtime_error(persisted.error().message);
  return seconds;
}

}  // namespace
}  // namespace tamrel::bench

int main() {
  using namespace tamrel::bench;
  char pattern[] = "/tmp/tamrel-canonical-persist-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path directory(pattern);
  try {
    const CanonicalDocument record = synthetic_record(kDocument, SyntheticShape{});
    const auto pages = synthetic_pages(kDocument, 2'000);
    std::vector<double> first;
    std::vector<double> again;
    std::string sql;
    for (int round = 0; round < kRounds; ++round) {
      auto database = fresh_library(directory / "ours.sqlite3");
      insert_document(database, kDocument);
      first.push_back(time_persist(database, record, pages));
      again.push_back(time_persist(database, record, pages));
      if (round == 0) sql = replay_sql(database);
    }
    const auto replay = directory / "replay.sql";
    std::ofstream(replay, std::ios::binary) << sql;
    std::vector<double> peer;
    for (int round = 0; round < kRounds; ++round) {
      const auto path = directory / "peer.sqlite3";
      {
        auto database = fresh_library(path);
        insert_document(database, kDocument);
      }
      peer.push_back(time_program({"sqlite3", path.string()}, replay));
    }
    const double ours = median(first);
    const double repersist = median(again);
    const double theirs = median(peer);
    fmt::print("persist: {:.0f} ms, re-persist: {:.0f} ms, sqlite3 replay: {:.0f} ms ({:.1f} MB of SQL)\n",
               ours * 1000, repersist * 1000, theirs * 1000, static_cast<double>(sql.size()) / 1e6);
    tamrel::bench::print_ratio_line("canonical_repersist", repersist, theirs, "sqlite3 replay of the same rows");
    tamrel::bench::print_ratio_line("canonical_persist", ours, theirs, "sqlite3 replay of the same rows");
  } catch (const std::exception& error) {
    fmt::print(stderr, "canonical_persist_bench: {}\n", error.what());
    std::filesystem::remove_all(directory);
    return 1;
  }
  std::filesystem::remove_all(directory);
  return 0;
}
