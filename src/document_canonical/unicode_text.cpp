#include "document_canonical/unicode_text.h"

#include <immintrin.h>

#include <bit>
#include <cstring>
#include <optional>

#include "base/utf8.h"

namespace tamrel::document_canonical {
namespace {

bool is_refused_control(char32_t c, ControlPolicy policy) {
  if (c < 0x20) return policy == ControlPolicy::RefuseAll || (c != 0x09 && c != 0x0A);
  return c >= 0x7F && c <= 0x9F;
}

// A continuation byte is 10xxxxxx: as a signed byte, below -64. Written as a plain loop so the
// compiler can vectorise it.
std::size_t count_continuation_bytes_portable(const unsigned char* bytes, std::size_t size) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) count += static_cast<signed char>(bytes[i]) < -64 ? 1 : 0;
  return count;
}

// ---------------------------------------------------------------------------------------------
// 32 bytes at a time with AVX2. UTF-8 validity follows the lookup method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte"): the high and low nibble of each
// byte and the high nibble of the next one index three small tables whose AND is non-zero
// exactly where a two-byte pattern is ill-formed; the lengths of three- and four-byte sequences
// are checked against the bytes two and three places back.

constexpr std::uint8_t too_short = 1 << 0;
constexpr std::uint8_t too_long = 1 << 1;
constexpr std::uint8_t overlong_3 = 1 << 2;
constexpr std::uint8_t too_large = 1 << 3;
constexpr std::uint8_t surrogate = 1 << 4;
constexpr std::uint8_t overlong_2 = 1 << 5;
constexpr std::uint8_t too_large_1000 = 1 << 6;
constexpr std::uint8_t overlong_4 = 1 << 6;
constexpr std::uint8_t two_continuations = 1 << 7;
constexpr std::uint8_t carry = too_short | too_long | two_continuations;

#define TAMREL_WIDE __attribute__((target("avx2,popcnt")))

TAMREL_WIDE inline __m256i table16(std::uint8_t v0, std::uint8_t v1, std::uint8_t v2, std::uint8_t v3, std::uint8_t v4,
                                   std::uint8_t v5, std::uint8_t v6, std::uint8_t v7, std::uint8_t v8, std::uint8_t v9,
                                   std::uint8_t v10, std::uint8_t v11, std::uint8_t v12, std::uint8_t v13,
                                   std::uint8_t v14, std::uint8_t v15) {
  return _mm256_setr_epi8(static_cast<char>(v0), static_cast<char>(v1), static_cast<char>(v2), static_cast<char>(v3),
                          static_cast<char>(v4), static_cast<char>(v5), static_cast<char>(v6), static_cast<char>(v7),
                          static_cast<char>(v8), static_cast<char>(v9), static_cast<char>(v10), static_cast<char>(v11),
                          static_cast<char>(v12), static_cast<char>(v13), static_cast<char>(v14),
                          static_cast<char>(v15), static_cast<char>(v0), static_cast<char>(v1), static_cast<char>(v2),
                          static_cast<char>(v3), static_cast<char>(v4), static_cast<char>(v5), static_cast<char>(v6),
                          static_cast<char>(v7), static_cast<char>(v8), static_cast<char>(v9), static_cast<char>(v10),
                          static_cast<char>(v11), static_cast<char>(v12), static_cast<char>(v13),
                          static_cast<char>(v14), static_cast<char>(v15));
}

struct WideTables {
  __m256i byte_1_high;
  __m256i byte_1_low;
  __m256i byte_2_high;
};

TAMREL_WIDE WideTables make_wide_tables() {
  WideTables t;
  t.byte_1_high =
      table16(too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long, two_continuations,
              two_continuations, two_continuations, two_continuations, too_short | overlong_2, too_short,
              too_short | overlong_3 | surrogate, too_short | too_large | too_large_1000 | overlong_4);
  constexpr std::uint8_t large = carry | too_large | too_large_1000;
  t.byte_1_low =
      table16(carry | overlong_3 | overlong_2 | overlong_4, carry | overlong_2, carry, carry, carry | too_large, large,
              large, large, large, large, large, large, large, large | surrogate, large, large);
  constexpr std::uint8_t cont = too_long | overlong_2 | two_continuations;
  t.byte_2_high =
      table16(too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short,
              cont | overlong_3 | too_large_1000 | overlong_4, cont | overlong_3 | too_large,
              cont | surrogate | too_large, cont | surrogate | too_large, too_short, too_short, too_short, too_short);
  return t;
}

// The 32 bytes that end N bytes before the end of `input`, continuing from `previous`.
template <int N>
TAMREL_WIDE inline __m256i shifted_back(__m256i input, __m256i previous) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

TAMREL_WIDE inline __m256i at_most(__m256i bytes, char limit) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(limit)), bytes);
}

// Set up inside the wide function: a default member initialiser would be compiled without AVX2.
struct WideState {
  __m256i error;
  __m256i previous;
  __m256i previous_incomplete;
  std::size_t continuation_bytes;
};

template <bool count>
TAMREL_WIDE inline void scan_block(__m256i input, const WideTables& tables, ControlPolicy policy, WideState& state) {
  // Controls below U+0020 and U+007F can be seen byte by byte.
  __m256i controls = at_most(input, 0x1F);
  if (policy == ControlPolicy::AllowTabAndLineFeed) {
    const __m256i tab_or_line_feed = _mm256_or_si256(_mm256_cmpeq_epi8(input, _mm256_set1_epi8(0x09)),
                                                     _mm256_cmpeq_epi8(input, _mm256_set1_epi8(0x0A)));
    controls = _mm256_andnot_si256(tab_or_line_feed, controls);
  }
  controls = _mm256_or_si256(controls, _mm256_cmpeq_epi8(input, _mm256_set1_epi8(0x7F)));
  state.error = _mm256_or_si256(state.error, controls);

  if (_mm256_movemask_epi8(input) == 0) {
    // All ASCII: only a sequence left open by the previous block can be wrong.
    state.error = _mm256_or_si256(state.error, state.previous_incomplete);
    state.previous_incomplete = _mm256_setzero_si256();
    state.previous = input;
    return;
  }

  const __m256i low_nibble = _mm256_set1_epi8(0x0F);
  const __m256i previous_1 = shifted_back<1>(input, state.previous);
  const __m256i byte_1_high =
      _mm256_shuffle_epi8(tables.byte_1_high, _mm256_and_si256(_mm256_srli_epi16(previous_1, 4), low_nibble));
  const __m256i byte_1_low = _mm256_shuffle_epi8(tables.byte_1_low, _mm256_and_si256(previous_1, low_nibble));
  const __m256i byte_2_high =
      _mm256_shuffle_epi8(tables.byte_2_high, _mm256_and_si256(_mm256_srli_epi16(input, 4), low_nibble));
  const __m256i special = _mm256_and_si256(_mm256_and_si256(byte_1_high, byte_1_low), byte_2_high);

  const __m256i previous_2 = shifted_back<2>(input, state.previous);
  const __m256i previous_3 = shifted_back<3>(input, state.previous);
  const __m256i third_byte = _mm256_subs_epu8(previous_2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth_byte = _mm256_subs_epu8(previous_3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i must_continue =
      _mm256_and_si256(_mm256_or_si256(third_byte, fourth_byte), _mm256_set1_epi8(static_cast<char>(0x80)));
  state.error = _mm256_or_si256(state.error, _mm256_xor_si256(must_continue, special));

  // U+0080..U+009F are C2 80..C2 9F.
  const __m256i c1 = _mm256_and_si256(_mm256_cmpeq_epi8(previous_1, _mm256_set1_epi8(static_cast<char>(0xC2))),
                                      at_most(input, static_cast<char>(0x9F)));
  state.error = _mm256_or_si256(state.error, c1);

  if constexpr (count) {
    const __m256i continuation = _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), input);
    state.continuation_bytes +=
        static_cast<std::size_t>(_mm_popcnt_u32(static_cast<unsigned>(_mm256_movemask_epi8(continuation))));
  }

  // A lead byte in the last three places still waits for bytes of the next block.
  const __m256i incomplete_limit = _mm256_setr_epi8(
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      -1, static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  state.previous_incomplete = _mm256_subs_epu8(input, incomplete_limit);
  state.previous = input;
}

TAMREL_WIDE std::size_t count_continuation_bytes_wide(const unsigned char* bytes, std::size_t size) {
  std::size_t count = 0;
  std::size_t offset = 0;
  const __m256i threshold = _mm256_set1_epi8(-64);
  for (; offset + 32 <= size; offset += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + offset));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(threshold, block)));
    count += static_cast<std::size_t>(_mm_popcnt_u32(mask));
  }
  return count + count_continuation_bytes_portable(bytes + offset, size - offset);
}

// Passes whole 32-byte blocks while more than 32 characters remain to be passed.
TAMREL_WIDE std::size_t skip_blocks_wide(const unsigned char* bytes, std::size_t size, std::size_t offset,
                                         std::uint64_t count, std::uint64_t& skipped) {
  const __m256i threshold = _mm256_set1_epi8(-64);
  while (count - skipped > 32 && offset + 32 <= size) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + offset));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(threshold, block)));
    skipped += 32 - static_cast<std::uint64_t>(_mm_popcnt_u32(mask));
    offset += 32;
  }
  return offset;
}

std::size_t count_continuation_bytes(const unsigned char* bytes, std::size_t size) {
  if (size >= 64 && detail::wide_scan_available()) return count_continuation_bytes_wide(bytes, size);
  return count_continuation_bytes_portable(bytes, size);
}

}  // namespace

namespace detail {

bool wide_scan_available() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return available;
}

template <bool count>
TAMREL_WIDE TextScan scan_text_wide_counting(std::string_view text, ControlPolicy policy) {
  static const WideTables tables = make_wide_tables();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  WideState state{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(), 0};
  std::size_t offset = 0;
  for (; offset + 32 <= size; offset += 32) {
    scan_block<count>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + offset)), tables, policy, state);
  }
  if (offset < size) {
    // The tail is padded with spaces: they are valid, allowed and never continue a sequence, so
    // a sequence cut off by the end of the text shows up as too short.
    alignas(32) unsigned char tail[32];
    std::memset(tail, ' ', sizeof tail);
    std::memcpy(tail, bytes + offset, size - offset);
    scan_block<count>(_mm256_load_si256(reinterpret_cast<const __m256i*>(tail)), tables, policy, state);
  } else {
    state.error = _mm256_or_si256(state.error, state.previous_incomplete);
  }
  TextScan scan;
  scan.acceptable = _mm256_testz_si256(state.error, state.error) != 0;
  scan.characters = count ? size - state.continuation_bytes : 0;
  return scan;
}

TextScan scan_text_wide(std::string_view text, ControlPolicy policy, Counting counting) {
  if (counting == Counting::Skip) return scan_text_wide_counting<false>(text, policy);
  return scan_text_wide_counting<true>(text, policy);
}

TextScan scan_text_portable(std::string_view text, ControlPolicy policy) {
  TextScan scan;
  std::size_t offset = 0;
  std::size_t count = 0;
  while (offset < text.size()) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte >= 0x20 && byte < 0x7F) {
      ++offset;
      ++count;
      continue;
    }
    const std::optional<char32_t> scalar = utf8::decode_next(text, offset);
    if (!scalar || is_refused_control(*scalar, policy)) return scan;
    ++count;
  }
  scan.acceptable = true;
  scan.characters = count;
  return scan;
}

}  // namespace detail

TextScan scan_text(std::string_view text, ControlPolicy policy, Counting counting) {
  // Very short texts (labels, identities) are not worth the vector set-up.
  if (text.size() >= 16 && detail::wide_scan_available()) return detail::scan_text_wide(text, policy, counting);
  return detail::scan_text_portable(text, policy);
}

bool has_non_white_space(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte > 0x20 && byte < 0x80) return true;
    const std::optional<char32_t> scalar = utf8::decode_next(text, offset);
    if (!scalar || !is_white_space(*scalar)) return true;
  }
  return false;
}

std::size_t count_characters(std::string_view text) {
  if (text.empty()) return 0;
  const bool starts_inside = (static_cast<unsigned char>(text[0]) & 0xC0) == 0x80;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  return text.size() - count_continuation_bytes(bytes, text.size()) + (starts_inside ? 1 : 0);
}

std::size_t skip_characters(std::string_view text, std::size_t offset, std::uint64_t count, std::uint64_t& passed) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::uint64_t skipped = 0;
  // A block of 32 bytes starts at most 32 characters, so while more than 32 remain, whole blocks
  // can be passed by counting the bytes that start a character.
  // (A text that opens with a continuation byte starts a character there, which the block count
  // would not see; such text takes the byte loop.)
  const bool block_counts_hold = offset > 0 || size == 0 || (bytes[0] & 0xC0) != 0x80;
  if (count > 32 && block_counts_hold && detail::wide_scan_available()) {
    offset = skip_blocks_wide(bytes, size, offset, count, skipped);
  }
  while (offset < size) {
    const bool starts = offset == 0 || (bytes[offset] & 0xC0) != 0x80;
    if (starts) {
      if (skipped == count) break;
      ++skipped;
    }
    ++offset;
  }
  passed += skipped;
  return offset;
}

char32_t character_value(std::string_view text, std::size_t begin, std::size_t end) {
  const auto lead = static_cast<unsigned char>(text[begin]);
  if (lead < 0x80) return lead;
  const std::string_view piece = text.substr(begin, end - begin);
  std::size_t offset = 0;
  const std::optional<char32_t> scalar = utf8::decode_next(piece, offset);
  if (!scalar || offset != piece.size()) return 0xFFFD;
  return *scalar;
}

}  // namespace tamrel::document_canonical
