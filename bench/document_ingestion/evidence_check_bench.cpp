// The evidence check that runs at every library open, over a library of about 500,000 evidence
// occurrences (five synthetic documents of 100,000 blocks), against sqlite3 -readonly running the
// check's two scans (all payloads; occurrences joined with their payload and block) to /dev/null
// plus openssl digesting a file of all payload texts. Medians of 5; the last line is the ratio.
#include <fmt/format.h>
#include <stdlib.h>

#include <fstream>

#include "bench/ratio_line.h"
#include "document_canonical_store/evidence_store.h"
#include "document_ingestion/persistence/canonical_persistence.h"
#include "synthetic_library.h"

int main() {
  using namespace tamrel::bench;
  constexpr int kRounds = 5;
  char pattern[] = "/tmp/tamrel-evidence-check-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path directory(pattern);
  const auto path = directory / "library.sqlite3";
  try {
    std::vector<double> ours;
    std::string payloads;
    {
      auto database = fresh_library(path);
      for (char c : std::string("abcde")) {
        const std::string id(32, c);
        insert_document(database, id);
        auto persisted = tamrel::document_ingestion::persist_canonical_document(
            database, id, synthetic_record(id, SyntheticShape{}, static_cast<std::uint32_t>(c)), std::monostate{},
            DocumentFormat::Pdf, 1'700'000'000'000, false);
        if (!persisted) throw std::runtime_error(persisted.error().message);
      }
      for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        auto checked = tamrel::database::with_connection(database, [](tamrel::sqlite::Connection& connection) {
          return tamrel::document_canonical_store::read_canonical_evidence(connection);
        });
        ours.push_back(seconds_since(start));
        if (!checked) throw std::runtime_error(checked.error().message);
      }
      auto read = tamrel::database::with_connection(database, [&](tamrel::sqlite::Connection& connection) -> tamrel::Result<long> {
        auto rows = connection.prepare("SELECT payload_json FROM document_evidence_payloads");
        if (!rows) return tamrel::fail("sql", rows.error().display_text());
        while (rows->step().value_or(false)) payloads += rows->read_text(0).value();
        return tamrel::sqlite::query_single_value(connection, "SELECT count(*) FROM document_evidence_occurrences",
                                                  &tamrel::sqlite::Statement::read_int64)
            .value_or(0);
      });
      fmt::print("occurrences: {}\n", read.value_or(0));
      tamrel::database::with_connection(database, [](tamrel::sqlite::Connection& connection) -> tamrel::Result<void> {
        (void)connection.exec_batch("PRAGMA wal_checkpoint(TRUNCATE)");
        return {};
      });
    }
    const auto payload_file = directory / "payloads.bin";
    std::ofstream(payload_file, std::ios::binary) << payloads;
    std::vector<double> peer;
    for (int round = 0; round < kRounds; ++round) {
      peer.push_back(time_program({"sqlite3", "-readonly", path.string(),
                                   "SELECT sha256, payload_json FROM document_evidence_payloads",
                                   "SELECT o.location_json, o.source_unit_number, o.block_index, p.payload_json, "
                                   "b.text, b.role, b.source_unit_number FROM document_evidence_occurrences o "
                                   "LEFT JOIN document_evidence_payloads p ON p.sha256 = o.payload_sha256 "
                                   "LEFT JOIN document_source_blocks b ON b.document_id = o.document_id "
                                   "AND b.block_index = o.block_index"}) +
                     time_program({"openssl", "dgst", "-sha256", payload_file.string()}));
    }
    fmt::print("read_canonical_evidence: {:.0f} ms, peer: {:.0f} ms\n", median(ours) * 1000, median(peer) * 1000);
    tamrel::bench::print_ratio_line("read_canonical_evidence", median(ours), median(peer),
                                    "sqlite3 scans + openssl dgst -sha256");
  } catch (const std::exception& error) {
    fmt::print(stderr, "evidence_check_bench: {}\n", error.what());
    std::filesystem::remove_all(directory);
    return 1;
  }
  std::filesystem::remove_all(directory);
  return 0;
}
