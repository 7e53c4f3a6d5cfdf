// semantic_windows_bench: how close plan_semantic_source_windows comes to the least any planner
// must do with its input — one pass that counts the characters of every chunk's text and copies
// every byte into one output buffer — measured in the same run over the same bytes. Inputs, with
// a fixed seed: 200,000 chunks of about 1 KB of mixed-script text over 100,000 units (one to
// three units each, varied headings and element types), planned with the standard and the large
// budget; and 100 chunks of 1,000,000 characters, which exercise the cutting of oversized chunks.
// Each time is the median of five runs, taken as a long-running process sees them: the floor's
// buffer is written once before timing, and freed heap memory stays with the process, so that
// neither side is timed on the kernel handing out fresh pages. Targets: 3x for cutting, 2x for
// the standard budget.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_text.h"
#include "document_canonical/semantic_windows.h"
#include "bench/ratio_line.h"

namespace tamrel::document_canonical {
namespace {

std::vector<SemanticChunkSource> ordinary_chunks() {
  bench::MixedText text(21);
  const std::vector<std::vector<std::string>> type_sets = {
      {"paragraph"}, {"heading", "paragraph"}, {"table"}, {"list_item", "list_item", "paragraph"}, {"equation"}, {}};
  std::vector<SemanticChunkSource> chunks;
  chunks.reserve(200'000);
  std::string heading = "Chapter 1 > Section 1";
  for (std::size_t i = 0; i < 200'000; ++i) {
    SemanticChunkSource chunk;
    chunk.chunk_index = i;
    chunk.full_text = text.slice(1'000);
    chunk.text = chunk.full_text;
    // Two chunks per unit on average; a chunk covers one to three neighbouring units.
    const auto first = static_cast<std::int64_t>(1 + i / 2);
    const std::int64_t count = 1 + static_cast<std::int64_t>(text.random()() % 3);
    for (std::int64_t u = first; u < first + count && u <= 100'000; ++u) chunk.source_locator.unit_numbers.push_back(u);
    if (i % 7 == 0) chunk.source_locator.asset_ids.push_back("unit-render:" + std::to_string(first));
    chunk.element_types = type_sets[i % type_sets.size()];
    if (i % 40 == 0) heading = "Chapter " + std::to_string(i / 400) + " > " + text.word() + " & more";
    if (i % 11 != 0) chunk.heading_context = heading;
    chunk.token_estimate = chunk.full_text.size() / 4;
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

std::vector<SemanticChunkSource> oversized_chunks() {
  bench::MixedText text(22, std::size_t{24} << 20);
  std::vector<SemanticChunkSource> chunks;
  for (std::size_t i = 0; i < 100; ++i) {
    SemanticChunkSource chunk;
    chunk.chunk_index = i;
    // One million characters: slices are sized in bytes, so take more and cut by characters.
    const std::string wide = text.slice(std::size_t{1'600'000});
    chunk.full_text = std::string(utf8::prefix_scalars(wide, 1'000'000));
    for (std::int64_t u = 1; u <= 4; ++u)
      chunk.source_locator.unit_numbers.push_back(static_cast<std::int64_t>(4 * i) + u);
    chunk.element_types = {"paragraph"};
    chunk.heading_context = "Long chapter " + std::to_string(i);
    chunk.token_estimate = 250'000;
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

// The floor: count the characters of every text and copy every byte into one buffer. The buffer
// is written once before the timing, so the floor pays for no page faults at all.
std::size_t count_and_copy(const std::vector<SemanticChunkSource>& chunks, std::string& buffer) {
  std::size_t characters = 0;
  char* out = buffer.data();
  for (const SemanticChunkSource& chunk : chunks) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.full_text.data());
    const std::size_t size = chunk.full_text.size();
    for (std::size_t i = 0; i < size; ++i) {
      characters += (bytes[i] & 0xC0) != 0x80 ? 1 : 0;
      out[i] = static_cast<char>(bytes[i]);
    }
    out += size;
  }
  return characters;
}

std::size_t text_bytes(const std::vector<SemanticChunkSource>& chunks) {
  std::size_t bytes = 0;
  for (const SemanticChunkSource& chunk : chunks) bytes += chunk.full_text.size();
  return bytes;
}

void compare(const char* label, const std::vector<SemanticChunkSource>& chunks, const SourceWindowBudget& budget) {
  const std::size_t bytes = text_bytes(chunks);
  std::string buffer(bytes, '\0');
  std::vector<double> floor_runs;
  std::vector<double> plan_runs;
  std::size_t characters = 0;
  std::size_t windows = 0;
  std::size_t window_bytes = 0;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    characters += count_and_copy(chunks, buffer);
    floor_runs.push_back(bench::seconds_since(start));
    start = std::chrono::steady_clock::now();
    const auto planned = plan_semantic_source_windows(chunks, budget);
    plan_runs.push_back(bench::seconds_since(start));
    windows = planned.size();
    window_bytes = 0;
    for (const auto& window : planned) window_bytes += window.text.size();
  }
  const double floor = bench::median(floor_runs);
  const double plan = bench::median(plan_runs);
  std::printf("  planning %.3f s, floor %.3f s, %zu chunks, %zu windows, %.0f MB of windows (%zu characters counted)\n",
              plan, floor, chunks.size(), windows, static_cast<double>(window_bytes) / 1e6, characters / 5);
  tamrel::bench::print_ratio_line(label, plan, floor,
                                  fmt::format("count+copy floor, {:.0f} MB", static_cast<double>(bytes) / 1e6));
  std::fflush(stdout);
}

}  // namespace
}  // namespace tamrel::document_canonical

int main() {
  using namespace tamrel::document_canonical;
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  const std::vector<SemanticChunkSource> chunks = ordinary_chunks();
  compare("plan_semantic_source_windows (large budget)", chunks, SourceWindowBudget::large());
  compare("plan_semantic_source_windows (cutting)", oversized_chunks(), SourceWindowBudget::standard());
  compare("plan_semantic_source_windows", chunks, SourceWindowBudget::standard());
  return 0;
}
