// The recovery benefit scan over 256 qualifying repair pairs with 4 KiB payloads. Ours runs the
// whole assessment (the trigger row, the joined scan, parsing and judging every pair); the peer is
// a plain `sqlite3` select of the same payload columns of the same file. Also prints the longest
// time the scan held the library connection lock, which parsing after release keeps short. The
// last line is the ratio of the median times.
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/generation/recovery_benefit.h"
#include "bench/ratio_line.h"
#include "database/database.h"
#include "database/release_lineage.h"
#include "database/sqlite/connection.h"

namespace {

using namespace tamrel;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;
constexpr int kPairs = 256;
const std::string kOperation(32, 'a');
const std::string kStage = "knowledge_extraction";

std::string snapshot(int accepted) {
  return fmt::format(R"({{"acceptedUnits":{},"rejectedProposals":1,"unaccountedSources":0,"unresolvedRegions":0,)"
                     R"("protocolComplete":false,"rejectionRules":{{"thin":1}},"deferredAnnotations":{{"count":0,"rules":{{}}}}}})",
                     accepted);
}

std::string payload(const std::string& root_key, const std::string& extra) {
  std::string text = fmt::format(R"({{"schemaVersion":1,"requestContractFingerprint":"{}","recoveryScope":{{"version":1,)"
                                 R"("rootTaskKey":"{}:{}"}}{}}})",
                                 std::string(64, 'f'), kStage, root_key, extra);
  // Pad to about 4 KiB with a member the assessment does not read.
  if (text.size() < 4096) text.insert(text.size() - 1, R"(,"pad":")" + std::string(4096 - text.size() - 9, 'x') + "\"");
  return text;
}

std::string ledger_sql() {
  std::string sql = fmt::format(
      "INSERT INTO generation_operations (id,purpose,started_at,state) VALUES ('{}','document_generation',1,'running');",
      kOperation);
  const auto row = [&](const std::string& id, const std::string& key, const std::string& body, int finished) {
    return fmt::format(
        "INSERT INTO generation_requests (id,operation_id,stage,request_key,attempt,provider,model,status,started_at,"
        "finished_at,payload_bytes_json,max_output_tokens) VALUES ('{}','{}','{}','{}',1,'openai','m','response',1,{},'{}',0);",
        id, kOperation, kStage, key, finished, body);
  };
  const std::string trigger_key = std::string(64, 'e');
  sql += row(std::string(32, 't'), trigger_key,
             payload(trigger_key, R"(,"nativeCheckpoint":{"schemaVersion":1,"after":)" + snapshot(2) + "}"), 1);
  for (int i = 0; i < kPairs; ++i) {
    const std::string key = fmt::format("{:064x}", i + 1);
    const std::string p = fmt::format("{:031x}p", i);
    const std::string r = fmt::format("{:031x}r", i);
    sql += row(p, key, payload(key, R"(,"nativeCheckpoint":{"schemaVersion":1,"after":)" + snapshot(2) + "}"), 10 + 2 * i);
    // The repair's checkpoint does not continue its predecessor's: undetermined, so the scan reads every pair.
    sql += row(r, key,
               payload(key, fmt::format(R"(,"nativeLineage":{{"schemaVersion":1,"previousRequestId":"{0}","recovery":)"
                                        R"({{"schemaVersion":1,"reason":"contract_repair","triggerCode":"partial_coverage",)"
                                        R"("allowed":true,"triggerRequestId":"{0}"}},"linkageIncomplete":false}},)"
                                        R"("nativeTask":{{"schemaVersion":1,"state":"failed"}},)"
                                        R"("nativeCheckpoint":{{"schemaVersion":1,"before":{1},"after":{1}}})",
                                        p, snapshot(1))),
               11 + 2 * i);
  }
  return sql;
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  char dir_template[] = "/tmp/recovery-scan-bench-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) return 1;
  const std::string path = std::string(dir_template) + "/library.sqlite3";
  auto connection = sqlite::open_in_memory_connection();
  if (!connection || !database::initialize_release_baseline(*connection) || !connection->exec_batch(ledger_sql()) ||
      !connection->exec_batch("VACUUM INTO '" + path + "'")) {
    fmt::print(stderr, "recovery_assessment_bench: cannot build the ledger\n");
    return 1;
  }
  const database::Database library(std::move(*connection));

  std::vector<double> ours;
  std::uint64_t longest_hold = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    auto assessed = ai::assess_recovery_lineage(library, kOperation, std::string(32, 't'), kStage, "partial_coverage");
    ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    longest_hold = std::max(longest_hold, ai::last_recovery_scan_lock_hold_micros());
    if (!assessed || !*assessed) {
      fmt::print(stderr, "recovery_assessment_bench: nothing assessed\n");
      return 1;
    }
  }
  const std::string command =
      "sqlite3 '" + path +
      "' \"SELECT p.payload_bytes_json, r.payload_bytes_json FROM generation_requests r JOIN generation_requests p "
      "ON p.id = json_extract(r.payload_bytes_json, '\\$.nativeLineage.previousRequestId') WHERE r.stage = '" +
      kStage + "' ORDER BY r.finished_at DESC LIMIT 256\" > /dev/null";
  std::vector<double> peer;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 1;
    peer.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::remove(path.c_str());
  rmdir(dir_template);
  fmt::print("longest connection lock hold: {} us\n", longest_hold);
  bench::print_ratio_line("recovery_scan_256", median(ours), median(peer), "sqlite3 select");
  return 0;
}
