// knowledge_entry_bench: the stored-knowledge check at library open over a library of 20,000
// stored units of about 4 KB each (grounded, with a qualified structure), against
// `sqlite3 FILE "SELECT count(*) FROM knowledge_units WHERE json_valid(record_json)"` on the same
// file in the same run: a plain parse of the same bytes. Each side is the best of five runs on a
// warm page cache. It also prints the peak resident memory of the check, each run in a fresh
// process, at 2,000 and at 20,000 units: one row is in memory at a time, so it must not grow with
// the row count. The last line is the time ratio, ours over the peer's.
//
//   knowledge_entry_bench                 the whole benchmark
//   knowledge_entry_bench --check FILE    runs the check once on FILE (used for the memory runs)
#include <fmt/core.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/hash.h"
#include "base/json/json.h"
#include "database/knowledge_entry.h"
#include "knowledge/knowledge_unit.h"
#include "knowledge/qualified_structure_rules.h"
#include "bench/ratio_line.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace tamrel;

constexpr int kRounds = 5;

sqlite::Connection open_library(const std::filesystem::path& path) {
  auto connection = sqlite::open_connection(path, sqlite::open_flags::library, sqlite::ConnectionOrigin::own);
  if (!connection) throw std::runtime_error(connection.error().display_text());
  return std::move(*connection);
}

std::string filler(std::size_t bytes, std::size_t seed) {
  static constexpr std::string_view kWords[] = {"pressure ", "volume ",      "the ",   "gas ",  "at ",
                                                "constant ", "temperature ", "rises ", "when ", "falls "};
  std::string out;
  for (std::size_t i = seed; out.size() < bytes; ++i) out.append(kWords[(i * 7) % 10]);
  out.resize(bytes);
  return out;
}

// About 4 KB: a 600-byte statement with a quantity structure, a 600-byte excerpt and four pieces
// of evidence of 300 bytes each, with their identities and hashes.
std::string unit_record(std::size_t index) {
  knowledge::KnowledgeUnitInput content;
  content.title = fmt::format("Unit {}", index);
  content.kind = knowledge::KnowledgeKind::Fact;
  content.statement = "The pressure must be >= 5 kPa. " + filler(570, index);
  content.qualifications = {"At sea level.", "For an ideal gas."};
  content.topic = "Gas laws";
  content.supporting_excerpt = filler(600, index + 1);
  knowledge::Grounding grounding{2, knowledge::Importance::Core, {}};
  for (std::uint64_t piece = 0; piece < 4; ++piece) {
    knowledge::EvidenceReference evidence;
    evidence.id = sha256_hex(fmt::format("evidence {} {}", index, piece)).substr(0, 32);
    evidence.source_id = sha256_hex(fmt::format("source {}", index)).substr(0, 32);
    evidence.source_hash = sha256_hex(fmt::format("hash {}", index));
    evidence.selector = document_canonical::TextSelector{piece * 300, piece * 300 + 300};
    evidence.excerpt = filler(300, index + piece);
    grounding.evidence.push_back(std::move(evidence));
  }
  content.grounding = std::move(grounding);
  auto proposal = json::parse(
      R"({"kind":"quantity","subject":{"text":"The pressure","occurrence":0},"bounds":[{"label":{"text":">=","occurrence":0},"value":{"text":"5","occurrence":0}}],"unit":{"text":"kPa","occurrence":0}})");
  auto details = knowledge::admit_qualified_structure(*proposal, content.statement, content.kind);
  if (!details) throw std::runtime_error(details.error().message);
  content.details = std::move(*details);
  knowledge::KnowledgeUnit unit{sha256_hex(fmt::format("unit {}", index)).substr(0, 32),
                                content.grounding->evidence[0].source_id, content.grounding->evidence[0].source_hash,
                                knowledge::ContentOrigin::SourceDocument, std::move(content)};
  return json::encode(unit);
}

std::size_t build_library(const std::filesystem::path& path, std::size_t units) {
  std::filesystem::remove(path);
  sqlite::Connection connection = open_library(path);
  auto created = connection.exec_batch(
      "CREATE TABLE knowledge_sources(id TEXT PRIMARY KEY, record_json TEXT NOT NULL, active INTEGER NOT NULL);"
      "CREATE TABLE knowledge_units(id INTEGER PRIMARY KEY, record_json TEXT NOT NULL);"
      "CREATE TABLE knowledge_analysis_windows(id INTEGER PRIMARY KEY, report_json TEXT NOT NULL);"
      "BEGIN");
  if (!created) throw std::runtime_error(created.error().display_text());
  auto insert = connection.prepare("INSERT INTO knowledge_units(record_json) VALUES (?1)");
  if (!insert) throw std::runtime_error(insert.error().display_text());
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < units; ++i) {
    const std::string record = unit_record(i);
    bytes += record.size();
    if (!insert->bind_all(record) || !insert->execute()) throw std::runtime_error("insert failed");
  }
  if (!connection.exec_batch("COMMIT")) throw std::runtime_error("commit failed");
  return bytes;
}

bool run_check(const std::filesystem::path& path) {
  sqlite::Connection connection = open_library(path);
  return database::check_knowledge_payloads_at_entry(connection).has_value();
}

// Runs `arguments` as a child process and answers its exit status and resource usage.
int run_child(const std::vector<std::string>& arguments, rusage& usage, std::string* output = nullptr) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (spawned != 0) throw std::runtime_error("could not start " + arguments[0]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  if (wait4(child, &status, 0, &usage) != child) throw std::runtime_error("wait failed");
  if (output != nullptr) *output = text;
  return status;
}

double best_seconds(const std::function<void()>& run) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

long peak_resident_kib(const std::string& self, const std::filesystem::path& path) {
  rusage usage{};
  if (run_child({self, "--check", path.string()}, usage) != 0) throw std::runtime_error("the check failed");
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--check") return run_check(argv[2]) ? 0 : 1;
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / fmt::format("knowledge_entry_bench_{}", getpid());
    std::filesystem::create_directories(directory);
    const std::filesystem::path small = directory / "small.sqlite3";
    const std::filesystem::path large = directory / "large.sqlite3";
    build_library(small, 2'000);
    const std::size_t bytes = build_library(large, 20'000);
    fmt::print("library: 20000 units, {:.1f} MB of record_json ({} bytes per unit)\n", bytes / 1e6, bytes / 20'000);

    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    fmt::print("peak resident memory of the check: {} KiB at 2000 units, {} KiB at 20000 units\n",
               peak_resident_kib(self, small), peak_resident_kib(self, large));

    const double ours = best_seconds([&] {
      if (!run_check(large)) throw std::runtime_error("the check refused the library");
    });
    const double peer = best_seconds([&] {
      rusage usage{};
      std::string count;
      if (run_child({"sqlite3", large.string(), "SELECT count(*) FROM knowledge_units WHERE json_valid(record_json)"},
                    usage, &count) != 0 ||
          count != "20000\n") {
        throw std::runtime_error("sqlite3 failed: " + count);
      }
    });
    std::filesystem::remove_all(directory);
    fmt::print("check_knowledge_payloads_at_entry: {:.1f} ms; sqlite3 json_valid scan: {:.1f} ms\n", ours * 1e3,
               peer * 1e3);
    tamrel::bench::print_ratio_line("knowledge_entry_20k", ours, peer, "sqlite3 json_valid scan");
    return 0;
  } catch (const std::exception& error) {
    fmt::print(stderr, "knowledge_entry_bench: {}\n", error.what());
    return 1;
  }
}
