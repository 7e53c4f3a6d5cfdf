// Shared by the canonical benchmarks: a seeded corpus of mixed-script study text (one character
// in five Greek or CJK, words, line feeds) from which texts of a given size are sliced at
// character boundaries, and a wall-clock timer. Single-threaded.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace tamrel::bench {

class MixedText {
 public:
  explicit MixedText(std::uint64_t seed, std::size_t corpus_bytes = std::size_t{16} << 20) : random_(seed) {
    corpus_.reserve(corpus_bytes + 16);
    std::size_t line = 0;
    while (corpus_.size() < corpus_bytes) {
      const std::size_t word_length = 2 + random_() % 8;
      for (std::size_t i = 0; i < word_length; ++i) {
        const std::uint64_t pick = random_() % 10;
        if (pick < 8) {
          corpus_.push_back(static_cast<char>('a' + random_() % 26));
        } else if (pick == 8) {
          utf8::append_scalar(corpus_, static_cast<char32_t>(0x03B1 + random_() % 25));  // Greek
        } else {
          utf8::append_scalar(corpus_, static_cast<char32_t>(0x4E00 + random_() % 2000));  // CJK
        }
      }
      line += word_length + 1;
      if (line > 70) {
        corpus_.push_back('\n');
        line = 0;
      } else {
        corpus_.push_back(' ');
      }
    }
  }

  // About `bytes` bytes of text starting somewhere in the corpus, never blank.
  std::string slice(std::size_t bytes) {
    bytes = std::min(bytes, corpus_.size() / 2);
    std::size_t start = random_() % (corpus_.size() - bytes);
    while (start < corpus_.size() && (static_cast<unsigned char>(corpus_[start]) & 0xC0) == 0x80) ++start;
    const std::string_view piece = utf8::cut_at_boundary(std::string_view(corpus_).substr(start), bytes - 1);
    std::string text;
    text.reserve(bytes);
    text.push_back('A');
    text.append(piece);
    return text;
  }

  // A word of ASCII letters.
  std::string word() {
    std::string text;
    for (std::size_t i = 0, n = 3 + random_() % 7; i < n; ++i) text.push_back(static_cast<char>('a' + random_() % 26));
    return text;
  }

  std::mt19937_64& random() { return random_; }

 private:
  std::mt19937_64 random_;
  std::string corpus_;
};

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace tamrel::bench
