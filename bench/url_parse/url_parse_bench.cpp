// The URL parser over the committed URL corpus repeated to 100,000 entries (parse and
// serialise), against the JavaScript URL class over the same list in one node process. Each
// side times its own rounds and takes the median. Prints "url_parse_100k: N.NNx (node URL)" last.
#include <fmt/format.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/text_reader.h"
#include "base/url/url.h"
#include "bench/ratio_line.h"

int main() {
  constexpr std::size_t kCount = 100'000;
  constexpr int kRounds = 7;
  std::ifstream in(TAMREL_URL_CORPUS, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto corpus = tamrel::json::parse(text.str());
  if (!corpus || !corpus->is_array()) {
    fmt::print(stderr, "url_parse_bench: the corpus did not read\n");
    return 1;
  }
  struct Entry {
    std::string input;
    std::optional<tamrel::url::Url> base;
  };
  std::vector<Entry> entries;
  for (const auto& item : corpus->as_array()) {
    Entry entry{item.find("input")->as_string(), std::nullopt};
    if (const auto* base = item.find("base")) entry.base = tamrel::url::parse(base->as_string());
    entries.push_back(std::move(entry));
  }
  std::vector<double> times;
  std::size_t sink = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kCount; ++i) {
      const Entry& entry = entries[i % entries.size()];
      const auto parsed = tamrel::url::parse(entry.input, entry.base ? &*entry.base : nullptr);
      sink += parsed ? parsed->href().size() : 1;
    }
    times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  const double ours = times[times.size() / 2];

  const std::string command =
      fmt::format("node {} {} {} {}", TAMREL_URL_PEER_SCRIPT, TAMREL_URL_CORPUS, kCount, kRounds);
  FILE* pipe = ::popen(command.c_str(), "r");
  double peer = 0;
  if (pipe == nullptr || std::fscanf(pipe, "%lf", &peer) != 1 || ::pclose(pipe) != 0 || peer <= 0) {
    fmt::print(stderr, "url_parse_bench: node did not run\n");
    return 1;
  }
  fmt::print("ours: {:.0f} ns per round, node: {:.0f} ns per round ({} checksum)\n", ours, peer, sink);
  tamrel::bench::print_ratio_line("url_parse_100k", ours, peer, "node URL", "ns");
  return 0;
}
