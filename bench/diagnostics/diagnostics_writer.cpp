// Lines per second that the diagnostic writer appends to a log in a tmpfs folder while four
// producers offer pre-serialised 200-byte lines, against a plain loop that writes the same
// number of lines through an 8 KiB buffer to a file in the same folder (the I/O limit).
// Prints the ratio last.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "logging/diagnostic_log.h"
#include "bench/ratio_line.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProducers = 4;
constexpr auto kProducingTime = std::chrono::seconds(3);
constexpr std::size_t kLineBytes = 200;
constexpr auto kBackOff = std::chrono::microseconds(5);
constexpr std::uint64_t kRefillLines = tamrel::kDiagnosticQueueCapacity / 4;

std::filesystem::path make_scratch_folder() {
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                : std::filesystem::temp_directory_path();
  std::string pattern = (base / "tamrel-writer-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

std::string sample_line() {
  std::string line = R"({"schemaVersion":1,"timestampMs":1700000000000,"level":"info","target":"tamrel.bench",)"
                     R"("event":"line","message":")";
  line.append(kLineBytes - line.size() - 3, 'x');
  line += "\"}}";
  line.resize(kLineBytes);
  return line;
}

// Kept on cache lines of their own, so that producers polling `stop` do not slow the writer's count.
struct alignas(64) Counter {
  std::atomic<std::uint64_t> value{0};
};
struct alignas(64) Flag {
  std::atomic<bool> value{false};
};

// Lines the writer appended per second.
double writer_lines_per_second(const std::filesystem::path& folder, const std::string& line) {
  Counter messages;
  tamrel::DiagnosticLog log({.expiry_time = nullptr, .before_writer_message = [&] {
    messages.value.fetch_add(1, std::memory_order_relaxed);
  }});
  log.init(folder);
  Flag stop;
  std::vector<std::thread> producers;
  const auto started = Clock::now();
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&] {
      while (!stop.value.load(std::memory_order_relaxed)) {
        if (log.offer_line(tamrel::DiagnosticLevel::info, line)) continue;
        // Refused: the queue is full. Offering again at once would only steal the writer's core
        // and cache lines, so wait until it has taken a good part of the queue.
        const std::uint64_t seen = messages.value.load(std::memory_order_relaxed);
        while (!stop.value.load(std::memory_order_relaxed) &&
               messages.value.load(std::memory_order_relaxed) < seen + kRefillLines) {
          std::this_thread::sleep_for(kBackOff);
        }
      }
    });
  }
  std::this_thread::sleep_for(kProducingTime);
  stop.value = true;
  for (auto& producer : producers) producer.join();
  if (!log.flush(std::chrono::seconds(60))) return 0.0;
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return static_cast<double>(messages.value.load() - 1) / seconds;  // the flush request is no line
}

double plain_lines_per_second(const std::filesystem::path& file, const std::string& line, std::uint64_t count) {
  std::FILE* out = std::fopen(file.c_str(), "ae");
  if (out == nullptr) return 0.0;
  std::setvbuf(out, nullptr, _IOFBF, 8'192);
  const auto started = Clock::now();
  for (std::uint64_t i = 0; i < count; ++i) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
  }
  std::fclose(out);
  return static_cast<double>(count) / std::chrono::duration<double>(Clock::now() - started).count();
}

}  // namespace

int main() {
  const std::filesystem::path folder = make_scratch_folder();
  if (folder.empty()) return 1;
  const std::string line = sample_line();
  const double writer = writer_lines_per_second(folder / "writer", line);
  const auto lines = static_cast<std::uint64_t>(writer * std::chrono::duration<double>(kProducingTime).count());
  const double plain = plain_lines_per_second(folder / "plain.jsonl", line, lines);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (writer <= 0.0 || plain <= 0.0) return 1;
  std::printf("writer: %.0f lines/s, plain buffered loop: %.0f lines/s\n", writer, plain);
  // Seconds per line, so that the ratio reads as every other benchmark's: our time over the peer's.
  tamrel::bench::print_ratio_line("diagnostics_writer", 1.0 / writer, 1.0 / plain, "buffered write of the same lines");
  return 0;
}
