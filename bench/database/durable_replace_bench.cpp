// Throughput of replace_file_durably for a 4 KiB file against a plain loop doing the same system
// calls in the same directory (exclusive create, write, fsync, close, rename, directory fsync),
// which is the disk's fsync limit. Rounds alternate between the two; each side keeps its best.
// The last line is the time ratio, ours over the raw loop's.
//
//   durable_replace_bench [DIRECTORY] [REPLACEMENTS]
//
// Without DIRECTORY a fresh directory under the system's temporary directory is used; give one
// on the disk that matters, since a memory-backed file system makes fsync free.
#include <fcntl.h>
#include <fmt/core.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "base/durable_file.h"
#include "bench/ratio_line.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRounds = 10;

[[noreturn]] void fail_with_errno(const char* step) {
  throw std::runtime_error(fmt::format("{}: {}", step, std::strerror(errno)));
}

void raw_replace(const fs::path& directory, const fs::path& destination, const std::string& content,
                 std::uint64_t sequence) {
  const fs::path temporary = directory / fmt::format(".raw-{}.partial", sequence);
  const int file =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) fail_with_errno("open");
  if (::write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    fail_with_errno("write");
  if (::fsync(file) != 0) fail_with_errno("fsync");
  ::close(file);
  if (::rename(temporary.c_str(), destination.c_str()) != 0) fail_with_errno("rename");
  const int parent = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (parent < 0) fail_with_errno("open directory");
  if (::fsync(parent) != 0) fail_with_errno("fsync directory");
  ::close(parent);
}

double seconds_of(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path made;
  try {
    fs::path directory;
    if (argc > 1) {
      directory = argv[1];
      fs::create_directories(directory);
    } else {
      std::string pattern = (fs::temp_directory_path() / "tamrel-durable-bench.XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) fail_with_errno("mkdtemp");
      directory = made = pattern;
    }
    const int replacements = argc > 2 ? std::stoi(argv[2]) : 200;
    const std::string content(4096, 'd');
    const fs::path ours = directory / "durable.bin";
    const fs::path theirs = directory / "raw.bin";

    std::uint64_t sequence = 0;
    double durable_best = 1e9;
    double raw_best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      raw_best = std::min(raw_best, seconds_of([&] {
                            for (int i = 0; i < replacements; ++i)
                              raw_replace(directory, theirs, content, sequence++);
                          }));
      durable_best =
          std::min(durable_best, seconds_of([&] {
                     for (int i = 0; i < replacements; ++i) {
                       if (auto done = tamrel::replace_file_durably(ours, content); !done) {
                         throw std::runtime_error(done.error().message());
                       }
                     }
                   }));
    }
    fmt::print("raw syscall loop:      {:.0f} replacements/s\n", replacements / raw_best);
    fmt::print("replace_file_durably:  {:.0f} replacements/s\n", replacements / durable_best);
    tamrel::bench::print_ratio_line("durable_replace_4k", durable_best, raw_best, "raw syscall loop");
  } catch (const std::exception& error) {
    fmt::print(stderr, "durable_replace_bench: {}\n", error.what());
    if (!made.empty()) fs::remove_all(made);
    return 1;
  }
  if (!made.empty()) fs::remove_all(made);
  return 0;
}
