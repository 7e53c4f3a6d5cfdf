#include "morvane/text/text_decoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "base/utf8.h"

namespace morvane {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::uint32_t saturate(std::uint64_t count) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

// White_Space among the ASCII characters: tab, line feed, vertical tab, form feed, carriage
// return and space.
constexpr std::array<bool, 128> kAsciiWhiteSpace = [] {
  std::array<bool, 128> table{};
  for (char c : {'\t', '\n', '\v', '\f', '\r', ' '}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// The number of set bits of a 16-bit mask, without relying on a population-count instruction.
constexpr std::array<std::uint8_t, 256> kBitCounts = [] {
  std::array<std::uint8_t, 256> counts{};
  for (unsigned v = 0; v < 256; ++v) {
    counts[v] = static_cast<std::uint8_t>((v & 1) + counts[v >> 1]);
  }
  return counts;
}();

inline unsigned bit_count16(unsigned mask) {
  return kBitCounts[mask & 0xFFU] + kBitCounts[(mask >> 8) & 0xFFU];
}

// The White_Space characters outside ASCII, a fixed set of the Unicode standard: U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000. `at` is a lead byte of
// well-formed UTF-8 with `left` bytes from it to the end.
bool is_multibyte_white_space(const unsigned char* at, std::size_t left) {
  switch (at[0]) {
    case 0xC2:
      return left >= 2 && (at[1] == 0x85 || at[1] == 0xA0);
    case 0xE1:
      return left >= 3 && at[1] == 0x9A && at[2] == 0x80;
    case 0xE2:
      if (left < 3) return false;
      if (at[1] == 0x80) {
        return at[2] <= 0x8A || at[2] == 0xA8 || at[2] == 0xA9 || at[2] == 0xAF;
      }
      return at[1] == 0x81 && at[2] == 0x9F;
    case 0xE3:
      return left >= 3 && at[1] == 0x80 && at[2] == 0x80;
    default:
      return false;
  }
}

}  // namespace

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  tamrel::utf8::append_lossy(
      out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return out;
}

DecodedText decode_text_bytes(std::span<const std::uint8_t> bytes,
                              std::optional<std::string_view> /*encoding_label*/) {
  DecodedText decoded;
  const std::string_view text = view_or_decode_utf8(bytes, decoded.text, decoded.replaced);
  if (!decoded.replaced) decoded.text.assign(text);
  return decoded;
}

std::string_view view_or_decode_utf8(std::span<const std::uint8_t> bytes, std::string& storage,
                                     bool& replaced) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  replaced = !tamrel::utf8::is_valid(raw);
  if (!replaced) return raw;
  storage = decode_utf8_lossy(bytes);
  return storage;
}

void strip_utf8_bom(std::string& text) {
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
}

ProcessingWarning utf8_replacement_warning(std::string_view source, std::string_view subject) {
  return ProcessingWarning{
      std::string(source),
      fmt::format("The {} is not valid UTF-8; the undecodable bytes were replaced with the Unicode "
                  "replacement character, so those characters are missing from the extracted "
                  "text. Re-encode the input as UTF-8 to recover them",
                  subject)};
}

TextStatistics text_statistics(std::string_view text) {
  std::uint64_t line_feeds = 0;
  std::uint64_t words = 0;
  std::uint64_t characters = 0;
  bool in_word = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  // Counts one byte of the text; continuation bytes belong to the character of their lead byte.
  const auto count_byte = [&](std::size_t at) {
    const unsigned char byte = bytes[at];
    bool white = false;
    if (byte < 0x80) {
      white = kAsciiWhiteSpace[byte];
      line_feeds += byte == '\n' ? 1 : 0;
    } else if ((byte & 0xC0) == 0x80) {
      return;
    } else {
      white = is_multibyte_white_space(bytes + at, size - at);
    }
    ++characters;
    words += !white && !in_word ? 1 : 0;
    in_word = !white;
  };
#if defined(__SSE2__)
  // Blocks of 16 bytes are counted at once from bit masks unless they hold a lead byte that can
  // start a white-space character outside ASCII (C2, E1, E2, E3). White space is then space or
  // 9..13; a character starts at every byte that is not a continuation byte (80..BF); a word
  // starts at a byte that is not white and follows one that is (continuation bytes always follow
  // a byte of their own character, which is not white).
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i four = _mm_set1_epi8(4);
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i last_continuation = _mm_set1_epi8(static_cast<char>(0xBF));
  const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2));
  const __m128i e1 = _mm_set1_epi8(static_cast<char>(0xE1));
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const unsigned non_ascii = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (non_ascii != 0) {
      // E1..E3 as one unsigned range: max(x - E1, 2) == 2.
      const __m128i from_e1 = _mm_sub_epi8(block, e1);
      const __m128i special = _mm_or_si128(
          _mm_cmpeq_epi8(block, c2),
          _mm_cmpeq_epi8(_mm_max_epu8(from_e1, _mm_set1_epi8(2)), _mm_set1_epi8(2)));
      if (_mm_movemask_epi8(special) != 0) {
        for (std::size_t at = i; at < i + 16; ++at) count_byte(at);
        continue;
      }
    }
    const __m128i shifted = _mm_sub_epi8(block, tab);
    const __m128i controls = _mm_cmpeq_epi8(_mm_max_epu8(shifted, four), four);
    const auto white = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(controls, _mm_cmpeq_epi8(block, space))));
    // Continuation bytes: non-ASCII and at most BF.
    const auto up_to_bf = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_max_epu8(block, last_continuation), last_continuation)));
    const unsigned continuation = non_ascii & up_to_bf;
    const unsigned not_white = ~white & 0xFFFFU;
    const unsigned starts = not_white & ~((not_white << 1) | (in_word ? 1U : 0U)) & 0xFFFFU;
    words += bit_count16(starts);
    line_feeds += bit_count16(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, line_feed))));
    characters += 16 - bit_count16(continuation);
    in_word = (not_white >> 15) != 0;
  }
#endif
  for (; i < size; ++i) count_byte(i);
  const bool open_last_line = !text.empty() && text.back() != '\n';
  return TextStatistics{saturate(line_feeds + (open_last_line ? 1 : 0)), saturate(words),
                        saturate(characters)};
}

}  // namespace morvane
