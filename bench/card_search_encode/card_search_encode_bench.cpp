// The cost of writing the rows of a large card search the way the command layer does — each
// CardSearchRowDto encoded member after member into one growing buffer — for 10,000 rows with
// mixed nulls, tags and floats such as 2.5 and 0.1. The peer is nlohmann-json dumping the same
// rows from an ordered_json value built before timing starts, so only its writing is measured.
// The last line is the time ratio, the record codec's over the peer's.
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "bench/median_time_reporter.h"
#include "ipc/results/card_results.h"

namespace {

using namespace tamrel;
using ordered_json = nlohmann::ordered_json;

constexpr int kRows = 10000;

std::vector<CardSearchRowDto> make_rows() {
  static const char* kTexts[] = {"What does an enzyme lower?",
                                 "The activation \"energy\" barrier",
                                 "Name the organelle that makes ATP",
                                 "Mitochondrion — the cell's power plant",
                                 "Define osmosis",
                                 "Diffusion of water across a membrane"};
  static const double kFloats[] = {2.5, 0.1, 3.7512, 1e-7, 12.0, 0.333};
  std::vector<CardSearchRowDto> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    CardSearchRowDto row;
    row.card_id = fmt::format("{:032x}", i);
    row.note_id = fmt::format("{:032x}", i / 2);
    row.deck_id = fmt::format("{:032x}", i % 40);
    row.deck_name = fmt::format("Biology deck {}", i % 40);
    row.card_type = i % 5 == 0 ? "reverse" : "basic";
    row.card_label = fmt::format("Card {}", i % 2 + 1);
    row.front_text = kTexts[i % 6];
    row.back_text = kTexts[(i + 1) % 6];
    for (int t = 0; t < i % 4; ++t) row.tags.push_back(fmt::format("tag-{}", (i + t) % 17));
    row.due_at = 1700000000000 + i;
    if (i % 3 != 0) row.last_reviewed_at = 1690000000000 + i;
    row.review_count = i % 23;
    if (i % 11 == 0) row.suspended_at = 1695000000000;
    if (i % 13 == 0) row.buried_until = 1705000000000;
    row.needs_more_practice = i % 7 == 0;
    row.created_at = 1600000000000 + i;
    row.updated_at = 1650000000000 + i;
    row.interval_days = i % 90;
    row.lapses = i % 4;
    row.stability = kFloats[i % 6];
    row.difficulty = kFloats[(i + 2) % 6];
    if (i % 2 == 0) {
      row.source_unit_kind = "page";
      row.source_unit = i % 300;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

template <class T>
ordered_json optional_value(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json peer_value(const std::vector<CardSearchRowDto>& rows) {
  ordered_json list = ordered_json::array();
  for (const CardSearchRowDto& r : rows) {
    ordered_json o;
    o["cardId"] = r.card_id;
    o["noteId"] = r.note_id;
    o["deckId"] = r.deck_id;
    o["deckName"] = r.deck_name;
    o["cardType"] = r.card_type;
    o["cardLabel"] = r.card_label;
    o["frontText"] = r.front_text;
    o["backText"] = r.back_text;
    o["tags"] = r.tags;
    o["dueAt"] = r.due_at;
    o["lastReviewedAt"] = optional_value(r.last_reviewed_at);
    o["reviewCount"] = r.review_count;
    o["suspendedAt"] = optional_value(r.suspended_at);
    o["buriedUntil"] = optional_value(r.buried_until);
    o["needsMorePractice"] = r.needs_more_practice;
    o["createdAt"] = r.created_at;
    o["updatedAt"] = r.updated_at;
    o["intervalDays"] = r.interval_days;
    o["lapses"] = r.lapses;
    o["stability"] = r.stability;
    o["difficulty"] = r.difficulty;
    o["sourceUnitKind"] = optional_value(r.source_unit_kind);
    o["sourceUnit"] = optional_value(r.source_unit);
    list.push_back(std::move(o));
  }
  return list;
}

const std::vector<CardSearchRowDto>& rows() {
  static const std::vector<CardSearchRowDto> built = make_rows();
  return built;
}
const ordered_json& peer() {
  static const ordered_json built = peer_value(rows());
  return built;
}

void BM_CardSearchRowsEncode(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = json::encode(rows());
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_NlohmannOrderedDump(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = peer().dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_NlohmannOrderedDump)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_CardSearchRowsEncode)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Both sides must write the same rows, or the ratio means nothing.
  if (ordered_json::parse(json::encode(rows())) != peer()) {
    fmt::print(stderr, "card_search_encode_bench: the two answers differ\n");
    return 1;
  }
  return tamrel::bench::run_ratio(argc, argv, "card_search_encode_bench", "BM_CardSearchRowsEncode",
                                  "BM_NlohmannOrderedDump", "card_search_encode_10k", "nlohmann dump");
}
