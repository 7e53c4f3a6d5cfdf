// The card contract's cost: render_generated_card over a reply of 16 cards at the field limits
// (texts of 50,000 characters, 32 tags of 64 characters, cloze cards with four blanks near the
// end of their text), repeated 10,000 times, against the plain JSON reader parsing the same reply
// text as many times in the same run. Both sides see the same cards; the contract's side starts
// from the decoded records, the reader's from the text. The last line is the time ratio, ours over
// the reader's.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "ai/document_intelligence/contracts/generated_study_card.h"
#include "base/json/json.h"
#include "bench/ratio_line.h"

namespace {

using tamrel::GeneratedStudyCard;

constexpr int kRepeats = 10'000;

std::string text_of(char letter, std::size_t characters) { return std::string(characters, letter); }

std::vector<GeneratedStudyCard> reply_cards() {
  std::vector<std::string> tags;
  for (int i = 0; i < 32; ++i) tags.push_back(std::string(60, 'a' + static_cast<char>(i % 26)) + fmt::format("{:04}", i));
  std::vector<GeneratedStudyCard> cards;
  for (int i = 0; i < 16; ++i) {
    switch (i % 4) {
      case 0:
        cards.push_back(tamrel::GeneratedBasicCard{text_of('f', 50'000), text_of('b', 50'000), tags});
        break;
      case 1:
        cards.push_back(tamrel::GeneratedMultipleChoiceCard{
            text_of('q', 50'000), {text_of('w', 2000), text_of('x', 2000), text_of('y', 2000), text_of('z', 2000)}, 2,
            text_of('e', 50'000), tags});
        break;
      case 2:
        cards.push_back(tamrel::GeneratedDefinitionCard{text_of('t', 50'000), text_of('d', 50'000), tags});
        break;
      default: {
        std::string text = text_of('c', 49'900) + " alpha beta gamma delta";
        cards.push_back(tamrel::GeneratedClozeCard{std::move(text), {"alpha", "beta", "gamma", "delta"}, "all_together", tags});
      }
    }
  }
  return cards;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const std::vector<GeneratedStudyCard> cards = reply_cards();
  const std::string reply = "{\"keyIdeas\":[],\"cards\":" + tamrel::json::encode(cards) + "}";
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (!tamrel::render_generated_card(cards[i], i)) {
      std::fprintf(stderr, "card_contract_bench: card %zu of the reply is refused\n", i + 1);
      return 1;
    }
  }
  std::size_t sink = 0;
  auto started = std::chrono::steady_clock::now();
  for (int r = 0; r < kRepeats; ++r) {
    for (std::size_t i = 0; i < cards.size(); ++i) sink += tamrel::render_generated_card(cards[i], i)->is_object();
  }
  const double ours = seconds_since(started);
  started = std::chrono::steady_clock::now();
  for (int r = 0; r < kRepeats; ++r) sink += tamrel::json::parse(reply).has_value();
  const double peer = seconds_since(started);
  fmt::print("reply: {} bytes, {} cards, {} repeats (checksum {})\n", reply.size(), cards.size(), kRepeats, sink);
  fmt::print("render_generated_card: {:.1f} ms; plain JSON read: {:.1f} ms\n", ours * 1e3, peer * 1e3);
  tamrel::bench::print_ratio_line("card_contract_16x10k", ours, peer, "plain JSON read");
  return 0;
}
