// Decoding speed of the embedded front end's lookup path against the brotli command-line tool.
//
//   asset_decode_bench [FOLDER]
//
// Makes 64 MiB of script-like text, compresses it with `brotli -q 11 -c` (the quality the build
// embeds with), then decodes the compressed bytes through decode_stored_asset (the lookup's own
// path: a buffer of the recorded size, every bounds and size check) and, in the same run, with
// `brotli -d -c FILE > /dev/null`. Each side is the best of five rounds. The last line is the
// ratio, our time over the tool's (below 1 means faster than the tool). With FOLDER, the text and its compressed form are
// kept there and reused by later runs (compressing 64 MiB at quality 11 takes minutes).
#include <fcntl.h>
#include <fmt/core.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "startup/embedded_assets.h"
#include "bench/ratio_line.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t kTextBytes = std::size_t{64} << 20;
constexpr int kRounds = 5;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// Minified-bundle-like text: identifiers, keywords, literals and punctuation drawn by a fixed
// pseudo-random sequence, so it compresses like real scripts rather than like one repeated line.
std::string script_like_text(std::size_t size) {
  static const char* const words[] = {
      "function", "return",  "const",    "let",       "if",        "else",     "for",        "while",
      "=>",       "this",    "new",      "await",     "async",     "export",   "import",     "from",
      "document", "window",  "state",    "props",     "children",  "useState", "useEffect",  "render",
      "null",     "true",    "false",    "undefined", "length",    "push",     "map",        "filter",
      "Promise",  "resolve", "reject",   "then",      "catch",     "JSON",     "stringify",  "parse",
      "deckId",   "cardId",  "question", "answer",    "scheduler", "retention", "invoke",    "payload"};
  static const char* const punctuation[] = {"(", ")", "{", "}", ";", ",", ".", "=", "===", "&&", "||", "?", ":", "[", "]"};
  std::string text;
  text.reserve(size + 64);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  while (text.size() < size) {
    const std::uint64_t r = next();
    switch (r % 7) {
      case 0:
        text += fmt::format("{}", (r >> 8) % 100000);
        break;
      case 1:
        text += fmt::format("\"{}{}\"", words[(r >> 8) % std::size(words)], (r >> 20) % 97);
        break;
      case 2:
      case 3:
        text += punctuation[(r >> 8) % std::size(punctuation)];
        break;
      default:
        text += words[(r >> 8) % std::size(words)];
        if ((r >> 30) % 3 == 0) text += fmt::format("{}", (r >> 40) % 31);
        break;
    }
    text += ((r >> 50) % 23 == 0) ? '\n' : ' ';
  }
  text.resize(size);
  return text;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(fmt::format("cannot read {}", path.string()));
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the brotli tool with its standard output sent to `output`; answers the seconds taken.
double run_brotli(const std::vector<std::string>& arguments, const fs::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  std::vector<std::string> owned = arguments;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto started = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) fail("cannot start brotli (install the brotli package)");
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(fmt::format("brotli {} failed", arguments[1]));
  }
  return std::chrono::duration<double>(Clock::now() - started).count();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    fs::path folder;
    bool temporary = false;
    if (argc > 1) {
      folder = argv[1];
      fs::create_directories(folder);
    } else {
      std::string pattern = (fs::temp_directory_path() / "tamrel-asset-bench.XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp failed");
      folder = pattern;
      temporary = true;
    }
    const fs::path text_path = folder / "bundle.js";
    const fs::path compressed_path = folder / "bundle.js.br";

    if (!fs::exists(compressed_path) || !fs::exists(text_path) || fs::file_size(text_path) != kTextBytes) {
      const std::string text = script_like_text(kTextBytes);
      std::ofstream(text_path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
      fmt::print("compressing {} MiB with brotli -q 11 ...\n", kTextBytes >> 20);
      std::fflush(stdout);
      const double seconds = run_brotli({"brotli", "-q", "11", "-c", text_path.string()}, compressed_path);
      fmt::print("compressed in {:.1f} s\n", seconds);
    }
    const std::string text = read_file(text_path);
    const std::string compressed = read_file(compressed_path);
    const std::span<const std::uint8_t> stored(reinterpret_cast<const std::uint8_t*>(compressed.data()),
                                               compressed.size());
    fmt::print("text {} bytes, stored {} bytes\n", text.size(), compressed.size());

    // The two sides alternate, so that a change in the machine's load meets both alike.
    double ours = 1e300;
    double peer = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      const auto started = Clock::now();
      const std::optional<std::string> decoded = tamrel::decode_stored_asset(stored, text.size());
      const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
      if (!decoded || *decoded != text) fail("the lookup path did not decode the text exactly");
      ours = std::min(ours, seconds);
      peer = std::min(peer, run_brotli({"brotli", "-d", "-c", compressed_path.string()}, "/dev/null"));
    }
    fmt::print("lookup decode: {:.1f} ms ({:.0f} MB/s)\n", ours * 1e3, text.size() / ours / 1e6);
    fmt::print("brotli -d:     {:.1f} ms ({:.0f} MB/s)\n", peer * 1e3, text.size() / peer / 1e6);
    if (temporary) fs::remove_all(folder);
    tamrel::bench::print_ratio_line("asset_decode_64mb", ours, peer, "brotli -d");
    return 0;
  } catch (const std::exception& failure) {
    fmt::print(stderr, "asset_decode_bench: {}\n", failure.what());
    return 1;
  }
}
