// Superscript folding on 1,000 generated pages of 3,000 positioned characters each: words of
// letters and digits separated by generated and drawn spaces, about one word in twenty followed
// by a small raised tail across a generated space or holding a small lowered digit. Our side
// builds each page's replacement table; the baseline does the least any word builder must: it
// appends each code point as UTF-8 to a string and splits the string at White_Space. Both run
// several times in the same run; the last line is the ratio of the median times (its target
// rules out any pass that is not linear).
#include <fmt/core.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "pdf_backend/superscript_folding.h"
#include "bench/ratio_line.h"

namespace {

using namespace tamrel;
using Clock = std::chrono::steady_clock;
using Page = std::vector<pdf::PositionedCharacter>;

constexpr int kPages = 1000;
constexpr std::size_t kCharactersPerPage = 3000;
constexpr int kRuns = 7;

void draw(Page& page, char32_t c, double size, double baseline) {
  page.push_back({c, pdf::CharacterGeometry{size, baseline}});
}

Page generate_page(std::mt19937& random) {
  Page page;
  page.reserve(kCharactersPerPage + 16);
  std::uniform_int_distribution<int> length(1, 9);
  std::uniform_int_distribution<int> letter(0, 25);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> twenty(0, 19);
  std::uniform_int_distribution<int> coin(0, 1);
  const double size = 10;
  double baseline = 700;
  while (page.size() < kCharactersPerPage) {
    const int letters = length(random);
    const bool tailed = twenty(random) == 0;
    for (int i = 0; i < letters; ++i) {
      const char32_t c = (i == letters - 1 && coin(random) == 0 && !tailed) ? U'0' + digit(random)
                                                                            : U'a' + letter(random);
      draw(page, c, size, baseline);
    }
    if (tailed) {
      if (coin(random) == 0) {
        // A raised exponent the page drew after the word; extraction inserted a space before it.
        page.push_back({U' ', std::nullopt});
        draw(page, U'0' + digit(random), 7, baseline + 3.5);
      } else {
        // A lowered index inside the word, then the rest of the word.
        draw(page, U'0' + digit(random), 7, baseline - 1.5);
        draw(page, U'a' + letter(random), size, baseline);
      }
    }
    if (coin(random) == 0) {
      page.push_back({U' ', std::nullopt});
    } else {
      draw(page, U' ', size, baseline);
    }
    if (page.size() % 80 < 6) {
      page.push_back({U'\n', std::nullopt});
      baseline -= 12;
    }
  }
  return page;
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

// The baseline: the page's text as UTF-8, cut into words at White_Space.
std::size_t split_page(const Page& page, std::string& text, std::vector<std::pair<std::size_t, std::size_t>>& words) {
  text.clear();
  words.clear();
  std::size_t begin = 0;
  for (const pdf::PositionedCharacter& c : page) {
    if (is_white_space(c.code_point)) {
      if (text.size() > begin) words.emplace_back(begin, text.size() - begin);
      utf8::append_scalar(text, c.code_point);
      begin = text.size();
    } else {
      utf8::append_scalar(text, c.code_point);
    }
  }
  if (text.size() > begin) words.emplace_back(begin, text.size() - begin);
  return words.size();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <class Pass>
double median_seconds(Pass&& pass) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    pass();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return median(times);
}

}  // namespace

int main() {
  std::mt19937 random(20240611);
  std::vector<Page> pages;
  pages.reserve(kPages);
  std::size_t characters = 0;
  for (int i = 0; i < kPages; ++i) {
    pages.push_back(generate_page(random));
    characters += pages.back().size();
  }

  std::size_t entries = 0;
  const double folding = median_seconds([&] {
    entries = 0;
    for (const Page& page : pages) entries += pdf::build_superscript_replacements(page).size();
  });

  std::size_t words = 0;
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> word_spans;
  const double baseline = median_seconds([&] {
    words = 0;
    for (const Page& page : pages) words += split_page(page, text, word_spans);
  });

  fmt::print("pages: {}, characters: {}, words: {}, table entries: {}\n", kPages, characters, words, entries);
  fmt::print("build_superscript_replacements: {:.1f} ms (median of {})\n", folding * 1000, kRuns);
  fmt::print("baseline (UTF-8 append and White_Space split): {:.1f} ms (median of {})\n", baseline * 1000, kRuns);
  tamrel::bench::print_ratio_line("superscript_fold_3m", folding, baseline, "baseline pass");
  return 0;
}
