// Throughput of whole-file BLAKE3 and SHA-256 against the command-line tools people would use
// instead: b3sum restricted to one thread (our BLAKE3 is single-threaded) and openssl dgst.
//
//   hash_bench [FILE]
//
// Without FILE a file of pseudo-random bytes is made in a fresh temporary directory and removed
// at the end. With FILE, an existing file is reused as it is, and a missing one is made there and
// kept for later runs. HASH_BENCH_BYTES sets the size of a file that is made (default 1 GiB).
// Each measurement is the best of three rounds, so the first round also warms the page cache
// for everyone. The last lines are the time ratios, ours over the tool's (below 1 means faster).
#include "base/hash.h"
#include "bench/ratio_line.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t default_file_bytes = std::uint64_t{1} << 30;
constexpr int rounds = 3;

// Thrown to main, so that the temporary directory is still removed.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamrel-hash-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      fail(fmt::format("mkdtemp: {}", std::strerror(errno)));
    }
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::uint64_t requested_file_bytes() {
  const char* text = std::getenv("HASH_BENCH_BYTES");
  if (text == nullptr || *text == '\0') {
    return default_file_bytes;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || value == 0) {
    fail(fmt::format("HASH_BENCH_BYTES must be a positive number of bytes, not \"{}\"", text));
  }
  return value;
}

void write_pseudo_random_file(const std::filesystem::path& path, std::uint64_t size) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) {
    fail(fmt::format("cannot create {}: {}", path.string(), std::strerror(errno)));
  }
  std::vector<std::uint64_t> buffer((std::size_t{1} << 20) / sizeof(std::uint64_t));
  std::uint64_t state = 0x5EED;
  std::uint64_t left = size;
  while (left > 0) {
    for (std::uint64_t& word : buffer) {
      // splitmix64: incompressible enough that no tool can take a shortcut.
      state += 0x9E3779B97F4A7C15ULL;
      std::uint64_t mixed = state;
      mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
      mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
      word = mixed ^ (mixed >> 31);
    }
    const std::size_t piece = static_cast<std::size_t>(
        std::min<std::uint64_t>(left, buffer.size() * sizeof(std::uint64_t)));
    const char* bytes = reinterpret_cast<const char*>(buffer.data());
    std::size_t written = 0;
    while (written < piece) {
      const ssize_t count = ::write(file, bytes + written, piece - written);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count <= 0) {
        fail(fmt::format("cannot write {}: {}", path.string(), std::strerror(errno)));
      }
      written += static_cast<std::size_t>(count);
    }
    left -= piece;
  }
  if (::close(file) != 0) {
    fail(fmt::format("cannot close {}: {}", path.string(), std::strerror(errno)));
  }
}

struct ToolRun {
  std::string output;
  double seconds = 0;
};

// Starts the tool directly with an argument vector (no shell), collects its standard output and
// waits for it; the time covers the whole life of the process.
ToolRun run_tool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    fail(fmt::format("pipe: {}", std::strerror(errno)));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);

  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawn_error = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawn_error != 0) {
    ::close(pipe_ends[0]);
    fail(fmt::format("cannot start {}: {}", arguments[0], std::strerror(spawn_error)));
  }

  ToolRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      fail(fmt::format("waitpid for {}: {}", arguments[0], std::strerror(errno)));
    }
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(fmt::format("{} failed (status {})", arguments[0], status));
  }
  return run;
}

// b3sum prints "HEX  PATH"; openssl dgst prints "SHA2-256(PATH)= HEX".
std::string first_word(const std::string& text) { return text.substr(0, text.find_first_of(" \n")); }

std::string last_word(const std::string& text) {
  const std::size_t end = text.find_last_not_of(" \n");
  if (end == std::string::npos) {
    return {};
  }
  const std::size_t space = text.find_last_of(" \n", end);
  const std::size_t begin = space == std::string::npos ? 0 : space + 1;
  return text.substr(begin, end + 1 - begin);
}

struct Contender {
  std::string name;
  std::function<std::string(double&)> run;  // returns the hex digest, sets the seconds taken
  double best_seconds = 0;
};

void time_round(Contender& contender, std::string& agreed_digest) {
  double seconds = 0;
  const std::string digest = contender.run(seconds);
  if (agreed_digest.empty()) {
    agreed_digest = digest;
  } else if (digest != agreed_digest) {
    fail(fmt::format("{} gave {} but {} was expected", contender.name, digest, agreed_digest));
  }
  if (contender.best_seconds == 0 || seconds < contender.best_seconds) {
    contender.best_seconds = seconds;
  }
}

double megabytes_per_second(std::uint64_t bytes, double seconds) {
  return static_cast<double>(bytes) / 1e6 / seconds;
}

void run(const char* file_argument) {
  std::optional<TemporaryDirectory> temporary_directory;
  std::filesystem::path file;
  if (file_argument != nullptr) {
    file = file_argument;
    if (!std::filesystem::exists(file)) {
      const std::uint64_t size = requested_file_bytes();
      fmt::print(stderr, "hash_bench: writing {} bytes to {} (kept)\n", size, file.string());
      write_pseudo_random_file(file, size);
    }
  } else {
    temporary_directory.emplace();
    file = temporary_directory->path() / "data.bin";
    const std::uint64_t size = requested_file_bytes();
    fmt::print(stderr, "hash_bench: writing {} bytes to {}\n", size, file.string());
    write_pseudo_random_file(file, size);
  }
  const std::uint64_t file_bytes = std::filesystem::file_size(file);

  const auto ours = [&file](auto hash_file) {
    return [&file, hash_file](double& seconds) {
      const Clock::time_point start = Clock::now();
      const auto digest = hash_file(file);
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (!digest) {
        fail(digest.error());
      }
      return *digest;
    };
  };
  const auto tool = [&file](std::vector<std::string> arguments, bool digest_first) {
    arguments.push_back(file.string());
    return [arguments, digest_first](double& seconds) {
      const ToolRun run = run_tool(arguments);
      seconds = run.seconds;
      return digest_first ? first_word(run.output) : last_word(run.output);
    };
  };

  Contender blake3{"blake3", ours(tamrel::blake3_file_hex)};
  Contender b3sum{"b3sum --num-threads 1", tool({"b3sum", "--num-threads", "1"}, true)};
  // b3sum maps the file by default; our file hashing reads it (a mapped file that shrinks
  // under us would end the process), so the reading b3sum is the like-for-like peer.
  Contender b3sum_reading{"b3sum --num-threads 1 --no-mmap",
                          tool({"b3sum", "--num-threads", "1", "--no-mmap"}, true)};
  Contender sha256{"sha256", ours(tamrel::sha256_file_hex)};
  Contender openssl{"openssl dgst -sha256", tool({"openssl", "dgst", "-sha256"}, false)};

  std::string blake3_digest;
  std::string sha256_digest;
  for (int round = 0; round < rounds; ++round) {
    time_round(blake3, blake3_digest);
    time_round(b3sum, blake3_digest);
    time_round(b3sum_reading, blake3_digest);
    time_round(sha256, sha256_digest);
    time_round(openssl, sha256_digest);
  }

  const auto rate = [file_bytes](const Contender& contender) {
    return megabytes_per_second(file_bytes, contender.best_seconds);
  };
  fmt::print("file: {} bytes, best of {} rounds, digests agree\n", file_bytes, rounds);
  fmt::print("blake3: {:.1f} MB/s; {}: {:.1f} MB/s\n", rate(blake3), b3sum.name, rate(b3sum));
  fmt::print("sha256: {:.1f} MB/s; {}: {:.1f} MB/s\n", rate(sha256), openssl.name, rate(openssl));
  tamrel::bench::print_ratio_line("blake3", blake3.best_seconds, b3sum_reading.best_seconds, b3sum_reading.name);
  tamrel::bench::print_ratio_line("blake3", blake3.best_seconds, b3sum.best_seconds, b3sum.name);
  tamrel::bench::print_ratio_line("sha256", sha256.best_seconds, openssl.best_seconds, openssl.name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    fmt::print(stderr, "usage: hash_bench [FILE]\n");
    return 2;
  }
  try {
    run(argc == 2 ? argv[1] : nullptr);
  } catch (const std::exception& error) {
    fmt::print(stderr, "hash_bench: {}\n", error.what());
    return 1;
  }
  return 0;
}
