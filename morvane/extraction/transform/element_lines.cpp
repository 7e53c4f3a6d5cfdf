#include "morvane/extraction/transform/element_lines.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

namespace {

// True when one of the 8 bytes of `word` is a backslash, a tab or a line feed.
inline bool has_escaped_byte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  return has_zero(word ^ (kOnes * '\\')) || has_zero(word ^ (kOnes * '\t')) ||
         has_zero(word ^ (kOnes * '\n'));
}

// The position of the next backslash, tab or line feed at or after `from`, or the text's size.
// Clean 16-byte blocks are skipped whole; most texts have few of the three.
inline std::size_t next_escaped_byte(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i line_feed = _mm_set1_epi8('\n');
  while (from + 16 <= text.size()) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, backslash), _mm_cmpeq_epi8(block, tab)),
        _mm_cmpeq_epi8(block, line_feed));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    from += 16;
  }
#endif
  for (; from < text.size(); ++from) {
    const char c = text[from];
    if (c == '\\' || c == '\t' || c == '\n') return from;
  }
  return text.size();
}

// Copies `text` to `write` with the three bytes escaped; returns the end of what it wrote, at most
// two bytes per input byte.
char* write_escaped(char* write, std::string_view text) {
  constexpr std::size_t kShort = 32;
  if (text.size() < kShort) {
    // Short texts (keys, values, list items) in one pass, eight clean bytes at a time, without a
    // separate scan and copy.
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if (has_escaped_byte(word)) break;
      std::memcpy(write, &word, sizeof word);
      write += 8;
    }
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\\' || c == '\t' || c == '\n') {
        *write++ = '\\';
        *write++ = c == '\\' ? '\\' : c == '\t' ? 't' : 'n';
      } else {
        *write++ = c;
      }
    }
    return write;
  }
  std::size_t run = 0;
  while (true) {
    const std::size_t at = next_escaped_byte(text, run);
    write = std::copy(text.data() + run, text.data() + at, write);
    if (at == text.size()) return write;
    *write++ = '\\';
    *write++ = text[at] == '\\' ? '\\' : text[at] == '\t' ? 't' : 'n';
    run = at + 1;
  }
}

char* write_text(char* write, std::string_view text) {
  return std::copy(text.begin(), text.end(), write);
}

}  // namespace

void append_escaped_field(std::string& out, std::string_view text) {
  const std::size_t old_size = out.size();
  out.resize_and_overwrite(old_size + 2 * text.size(), [&](char* buffer, std::size_t) {
    return static_cast<std::size_t>(write_escaped(buffer + old_size, text) - buffer);
  });
}

void append_element_line(std::string& out, const Element& element) {
  const std::string_view type = element_type_name(element.element_type);
  const std::string_view id = element.element_id.text();
  std::size_t bound = type.size() + id.size() + 2 * element.text.size() + 24;
  for (const auto& [key, value] : element.metadata.additional) {
    bound += 2 * (key.size() + value.size()) + 2;
  }
  // One sizing for the whole line: the bound covers every byte doubled by escaping.
  const std::size_t old_size = out.size();
  out.resize_and_overwrite(old_size + bound, [&](char* buffer, std::size_t) {
    char* write = buffer + old_size;
    write = write_text(write, type);
    *write++ = '\t';
    write = write_text(write, id);
    *write++ = '\t';
    if (element.metadata.page_number) {
      write = std::to_chars(write, write + 10, *element.metadata.page_number).ptr;
    } else {
      *write++ = '-';
    }
    *write++ = '\t';
    write = write_escaped(write, element.text);
    *write++ = '\t';
    if (element.metadata.additional.empty()) {
      *write++ = '-';
    } else {
      bool first = true;
      for (const auto& [key, value] : element.metadata.additional) {
        if (!first) *write++ = ';';
        first = false;
        write = write_escaped(write, key);
        *write++ = '=';
        write = write_escaped(write, value);
      }
    }
    *write++ = '\n';
    return static_cast<std::size_t>(write - buffer);
  });
}

}  // namespace morvane
