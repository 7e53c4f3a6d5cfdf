// The cost of the payload work of one editor-draft autosave at its 4 MiB limit: the file's text
// read and parsed, the payload rules applied (the value walk and the size measure), the
// canonical bytes written and their SHA-256 taken. The peer is `jq -c .` reading the same file
// and printing it compact, started directly (no shell) with its output sent to /dev/null; its
// time covers the whole process. Each side runs seven times and the medians are compared; the
// last line is the time ratio, ours over jq's.
//
// The payload is an object of sections, each with a list of 2,000 short items, and a list of
// long notes, just under 4,194,304 bytes in compact form.
#include <fcntl.h>
#include <fmt/core.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "editor_drafts/editor_draft_payload.h"
#include "bench/ratio_line.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;

std::string payload_text() {
  std::string text = "{\"sections\":[";
  for (int section = 0; section < 12; ++section) {
    if (section > 0) text += ",";
    text += fmt::format("{{\"title\":\"Section {}\",\"items\":[", section);
    for (int item = 0; item < 2000; ++item) {
      if (item > 0) text += ",";
      text += fmt::format("{{\"front\":\"Term {}-{} é\",\"back\":\"Definition of the term, {}\",\"n\":{}}}", section,
                          item, item * 7, item);
    }
    text += "]}";
  }
  text += "],\"notes\":[";
  const std::size_t target = tamrel::kEditorDraftMaxCanonicalBytes - 4096;
  for (int note = 0; text.size() + 64 < target; ++note) {
    if (note > 0) text += ",";
    const std::size_t room = target - text.size() - 8;
    text += "\"" + std::string(std::min<std::size_t>(room, 400'000), static_cast<char>('a' + note % 26)) + "\"";
  }
  return text + "]}";
}

double median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// One autosave's payload work on the file; answers the digest so that nothing is optimised away.
std::string autosave_payload_work(const std::filesystem::path& path) {
  auto payload = tamrel::json::parse(read_file(path));
  if (!payload) throw std::runtime_error("the payload does not parse: " + payload.error().message());
  if (auto valid = tamrel::validate_editor_draft_payload(tamrel::EditorDraftKind::card, 1, *payload); !valid) {
    throw std::runtime_error("the payload is refused: " + valid.error().message);
  }
  return tamrel::editor_draft_payload_sha256(tamrel::encode_editor_draft_payload(*payload));
}

void run_jq(const std::filesystem::path& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "jq", flag = "-c", filter = ".", file = path.string();
  char* argv[] = {program.data(), flag.data(), filter.data(), file.data(), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, "jq", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start jq");
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for jq");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("jq failed");
}

template <class Work>
double median_seconds(Work&& work) {
  std::vector<double> seconds;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return median(seconds);
}

}  // namespace

int main() {
  std::string directory = (std::filesystem::temp_directory_path() / "tamrel-draft-bench.XXXXXX").string();
  if (::mkdtemp(directory.data()) == nullptr) {
    std::fprintf(stderr, "mkdtemp failed\n");
    return 1;
  }
  const std::filesystem::path file = std::filesystem::path(directory) / "payload.json";
  int status = 0;
  try {
    const std::string text = payload_text();
    std::ofstream(file, std::ios::binary) << text;
    fmt::print("payload: {} bytes\n", text.size());
    std::string digest;
    const double ours = median_seconds([&] { digest = autosave_payload_work(file); });
    const double peer = median_seconds([&] { run_jq(file); });
    fmt::print("parse + rules + encode + sha256: {:.2f} ms (digest {})\n", ours * 1e3, digest.substr(0, 12));
    fmt::print("jq -c .: {:.2f} ms\n", peer * 1e3);
    tamrel::bench::print_ratio_line("editor_draft_4mib", ours, peer, "jq -c");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "editor_draft_payload_bench: %s\n", failure.what());
    status = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  return status;
}
