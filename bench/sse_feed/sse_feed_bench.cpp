// Cutting an 8 MiB event stream into lines with feed_stream_bytes_bounded (a parser that does
// nothing), fed in chunks of 1 to 16 KiB, against a plain memchr line split over the same
// chunks that carries a partial line from one chunk to the next. Prints
// "sse_feed_8mib: N.NNx (memchr line split)" last.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ai/gateway/response.h"
#include "bench/median_time_reporter.h"

namespace {

struct Stream {
  std::string bytes;
  std::vector<std::string_view> chunks;
};

const Stream& stream() {
  static const Stream s = [] {
    Stream built;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> text_length(20, 400);
    while (built.bytes.size() < (8U << 20)) {
      built.bytes += "data: {\"choices\":[{\"delta\":{\"content\":\"";
      built.bytes.append(static_cast<std::size_t>(text_length(random)), 'w');
      built.bytes += "\"}}]}\n\n";
      if (random() % 16 == 0) built.bytes += ": keep-alive\r\n";
    }
    std::uniform_int_distribution<std::size_t> chunk_size(1024, 16 * 1024);
    for (std::size_t offset = 0; offset < built.bytes.size();) {
      const std::size_t size = std::min(chunk_size(random), built.bytes.size() - offset);
      built.chunks.emplace_back(built.bytes.data() + offset, size);
      offset += size;
    }
    return built;
  }();
  return s;
}

void BM_FeedStreamBytesBounded(benchmark::State& state) {
  const Stream& input = stream();
  for (auto _ : state) {
    tamrel::SseStreamState stream_state;
    std::size_t lines = 0;
    for (const std::string_view chunk : input.chunks) {
      auto fed = tamrel::feed_stream_bytes_bounded(stream_state, chunk, [&](tamrel::SseStreamState&, std::string_view) {
        ++lines;
        return std::optional<int>();
      });
      benchmark::DoNotOptimize(fed);
    }
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_FeedStreamBytesBounded)->Unit(benchmark::kMillisecond)->Repetitions(7);

void BM_MemchrLineSplit(benchmark::State& state) {
  const Stream& input = stream();
  for (auto _ : state) {
    std::string carry;
    std::size_t lines = 0;
    for (const std::string_view chunk : input.chunks) {
      const char* at = chunk.data();
      const char* end = chunk.data() + chunk.size();
      while (const auto* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) {
        if (!carry.empty()) {
          carry.append(at, feed);
          benchmark::DoNotOptimize(carry.data());
          carry.clear();
        }
        ++lines;
        at = feed + 1;
      }
      carry.append(at, end);
    }
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_MemchrLineSplit)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  return tamrel::bench::run_ratio(argc, argv, "sse_feed_bench", "BM_FeedStreamBytesBounded", "BM_MemchrLineSplit",
                                  "sse_feed_8mib", "memchr line split");
}
