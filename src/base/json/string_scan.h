// Finding the bytes of a JSON string that need attention — the double quote, the backslash
// and control characters below U+0020 — eight bytes at a time. Shared by the reader and the
// writer. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <cstring>

namespace tamrel::json::detail {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Non-zero when some byte of `word` is zero.
inline std::uint64_t has_zero_byte(std::uint64_t word) { return (word - kOnes) & ~word & kHighBits; }

// The first position in [p, end) holding '"', '\\' or a byte below 0x20 (or `end`). Every
// byte passed over is ORed into `seen`, so `seen & kHighBits` tells whether any was non-ASCII.
inline const char* find_string_special(const char* p, const char* end, std::uint64_t& seen) {
  while (end - p >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t special = has_zero_byte(word ^ (kOnes * '"')) |
                                  has_zero_byte(word ^ (kOnes * '\\')) |
                                  ((word - kOnes * 0x20) & ~word & kHighBits);
    if (special != 0) break;
    seen |= word;
    p += 8;
  }
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) return p;
    seen |= c;
  }
  return p;
}

}  // namespace tamrel::json::detail
