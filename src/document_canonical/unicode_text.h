// Character-level reading of the canonical texts: the Unicode White_Space set, and the one
// scan that tells whether a text is well-formed UTF-8 free of refused control characters and
// how many characters (Unicode scalar values) it holds. The scan is on the hot path of
// validation, which reads every byte of a document once, so it runs 32 bytes at a time where
// the processor allows and falls back to a portable loop elsewhere. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamrel::document_canonical {

// The Unicode White_Space property: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000. Zero-width characters are not in it.
constexpr bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Which control characters a text may hold. Control characters are U+0000..U+001F and
// U+007F..U+009F.
enum class ControlPolicy : std::uint8_t {
  AllowTabAndLineFeed,  // the canonical text rule: only tab and line feed pass
  RefuseAll,            // media types and element types: none passes
};

struct TextScan {
  bool acceptable = false;     // well-formed UTF-8 and no refused control character
  std::size_t characters = 0;  // scalar values; meaningful only when acceptable and counted
};

// Counting costs a little on every block of text; a caller that only needs to know the text is
// within a limit no smaller than its byte length can leave it out.
enum class Counting : std::uint8_t { Count, Skip };

TextScan scan_text(std::string_view text, ControlPolicy policy, Counting counting = Counting::Count);

// True when `text` holds a character outside White_Space. A byte that does not start a
// well-formed sequence counts as such a character (the text fails its scan anyway).
bool has_non_white_space(std::string_view text);

// The number of characters as the planners step through text: every byte that is not a UTF-8
// continuation byte starts a character, and so does a continuation byte at the very start.
// Equal to the scalar count for well-formed text; for any input it is the number of steps of
// next_character_end, so counting and cutting agree.
std::size_t count_characters(std::string_view text);

// Byte offset just past the character starting at `offset` (offset < text.size()): the byte
// itself and the continuation bytes after it.
inline std::size_t next_character_end(std::string_view text, std::size_t offset) {
  ++offset;
  while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) ++offset;
  return offset;
}

// Moves from `offset`, the start of a character (or the end of the text), over at most `count`
// characters as next_character_end steps; answers the new offset and adds the characters passed
// to `passed`. Long distances are covered 32 bytes at a time.
std::size_t skip_characters(std::string_view text, std::size_t offset, std::uint64_t count, std::uint64_t& passed);

// The scalar value of the character text[begin, end) as next_character_end delimits it, or
// U+FFFD when those bytes are not one well-formed sequence.
char32_t character_value(std::string_view text, std::size_t begin, std::size_t end);

namespace detail {
// The two implementations behind scan_text, exposed so tests can hold them to each other.
TextScan scan_text_portable(std::string_view text, ControlPolicy policy);
bool wide_scan_available();
TextScan scan_text_wide(std::string_view text, ControlPolicy policy, Counting counting = Counting::Count);
}  // namespace detail

}  // namespace tamrel::document_canonical
