// Two small page utilities with exact numeric rules: the parser of an HTTP Range request header
// for the managed-asset scheme (one range, at most 2 MiB per answer), and the box of a text
// note drawn on a page. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel::pdf {

inline constexpr std::uint64_t kMaxByteRangeAnswer = 2097152;

struct ByteRange {
  enum class Kind : std::uint8_t { whole, range, unsatisfiable };
  Kind kind = Kind::whole;
  std::uint64_t first = 0;  // inclusive
  std::uint64_t last = 0;   // inclusive
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// No header: whole. Multiple ranges, malformed values and empty resources: unsatisfiable.
ByteRange parse_byte_range(std::optional<std::string_view> header, std::uint64_t length);

struct TextNote {
  double x = 0, y = 0, width = 0, font_size = 0;
  std::string text;
  std::optional<std::string> topic;
};

struct TextNoteBox {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const TextNoteBox&, const TextNoteBox&) = default;
};

// Keeps x, y and width; the height follows the wrapped line count (a topic adds a header band).
TextNoteBox text_note_box(const TextNote& note);

}  // namespace tamrel::pdf
