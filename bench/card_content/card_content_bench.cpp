// The cost of reading and checking card content against a plain JSON parse of the same texts
// (nlohmann::json, the peer; production code never uses it). Each side runs seven rounds and the
// medians are compared:
//   question_parse_900kb: parse_validated_question on a 32-option question near 900 KB;
//   card_sides_20k: parse + validate_card_sides over 20,000 card pairs of about 8 KB each with
//   marks, lists, tables, checklists and version 3 atoms (64 distinct pairs, cycled).
// The last line is "card_sides_20k: N.NNx (nlohmann parse)" (target: at most 1.5x).
#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ratio_line.h"
#include "base/json/text_reader.h"
#include "cards/content/card_sides.h"
#include "cards/questions/question_validation.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;
constexpr int kCardPairs = 20'000;

std::string hex_id(int n) { return fmt::format("{:032x}", n); }

std::string paragraph(const std::string& text) {
  return R"({"type":"paragraph","content":[{"type":"text","text":")" + text +
         R"(","marks":[{"type":"bold"},{"type":"textStyle","attrs":{"color":"#1A2B3C","fontSize":"16px","lineHeight":"1.5"}}]},{"type":"text","text":" and more","marks":[{"type":"link","attrs":{"href":"https://example.org/a","target":"_blank"}}]}]})";
}

std::string checklist(int seed, bool answer) {
  std::string items;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) items += ",";
    items += R"({"type":"taskItem","attrs":{"checked":)" + std::string(answer && i == 1 ? "true" : "false") +
             R"(,"itemId":")" + hex_id(seed * 10 + i) + R"("},"content":[)" + paragraph(fmt::format("choice {}", i)) + "]}";
  }
  return R"({"type":"taskList","attrs":{"mode":"answer_key"},"content":[)" + items + "]}";
}

std::string side(int seed, bool answer) {
  std::string blocks = R"({"type":"heading","attrs":{"level":2},"content":[{"type":"text","text":"Card )" +
                       std::to_string(seed) + R"("}]})";
  while (blocks.size() < 3'000) {
    blocks += "," + paragraph(fmt::format("Sentence {} of card {} with some words", blocks.size(), seed));
    blocks += R"(,{"type":"bulletList","content":[{"type":"listItem","content":[)" + paragraph("item") +
              R"(,{"type":"blockMath","attrs":{"latex":"x^2+y^2=z^2"}}]}]})";
    blocks += R"(,{"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","content":[)" +
              paragraph("p") + R"(]},{"type":"tableHeader","attrs":{"colspan":1},"content":[)" + paragraph("q") + "]}]}]}";
  }
  blocks += "," + checklist(seed, answer);
  return R"({"type":"doc","attrs":{"schemaVersion":3},"content":[)" + blocks + "]}";
}

std::string question_text() {
  const std::string filler(27'000, 'w');
  std::string options;
  for (int i = 0; i < 32; ++i) {
    if (i > 0) options += ",";
    options += R"({"id":")" + hex_id(i + 1) + R"(","content":{"type":"doc","content":[)" +
               paragraph(filler + std::to_string(i)) + R"(]},"rationale":null})";
  }
  return R"({"schemaVersion":1,"question":{"kind":"single_choice","prompt":{"type":"doc","content":[)" +
         paragraph("Which one?") + R"(]},"options":[)" + options + R"(],"correctOptionId":")" + hex_id(1) +
         R"(","explanation":null}})";
}

template <class Work>
double median_seconds(Work&& work) {
  std::vector<double> seconds;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

}  // namespace

int main() {
  try {
    const std::string question = question_text();
    std::size_t sink = 0;
    const double ours_question = median_seconds([&] {
      auto parsed = tamrel::cards::parse_validated_question(question);
      if (!parsed) throw std::runtime_error("the question is refused: " + parsed.error().message);
      sink += parsed->asset_ids.size();
    });
    const double peer_question = median_seconds([&] { sink += nlohmann::json::parse(question).size(); });
    fmt::print("question bytes: {}\n", question.size());
    tamrel::bench::print_ratio_line("question_parse_900kb", ours_question, peer_question, "nlohmann parse");

    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 64; ++i) pairs.emplace_back(side(i, false), side(i, true));
    const double ours_sides = median_seconds([&] {
      for (int i = 0; i < kCardPairs; ++i) {
        const auto& [front, back] = pairs[static_cast<std::size_t>(i % 64)];
        auto question_side = tamrel::json::parse(front);
        auto answer_side = tamrel::json::parse(back);
        if (!question_side || !answer_side) throw std::runtime_error("a side does not parse");
        auto sides = tamrel::cards::validate_card_sides(*question_side, *answer_side, "", "");
        if (!sides) throw std::runtime_error("the sides are refused: " + sides.error().message);
        sink += sides->question_text.size();
      }
    });
    const double peer_sides = median_seconds([&] {
      for (int i = 0; i < kCardPairs; ++i) {
        const auto& [front, back] = pairs[static_cast<std::size_t>(i % 64)];
        sink += nlohmann::json::parse(front).size() + nlohmann::json::parse(back).size();
      }
    });
    fmt::print("card pair bytes: {}\n", pairs[0].first.size() + pairs[0].second.size());
    std::fprintf(stderr, "checksum %zu\n", sink);
    tamrel::bench::print_ratio_line("card_sides_20k", ours_sides, peer_sides, "nlohmann parse");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "card_content_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
