#include "base/utf8.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

namespace tamrel::utf8 {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Checks sixteen bytes at once; long runs of ASCII dominate most of our text.
bool are_16_ascii(const unsigned char* bytes) {
  std::uint64_t first;
  std::uint64_t second;
  std::memcpy(&first, bytes, 8);
  std::memcpy(&second, bytes + 8, 8);
  return ((first | second) & 0x8080808080808080ULL) == 0;
}

// Length of the well-formed sequence at `bytes` (the table of well-formed byte sequences in the
// Unicode standard, chapter 3), or 0 when it is ill-formed. Restricting the second byte after
// E0, ED, F0 and F4 is what refuses overlong forms, surrogates and values above U+10FFFF.
std::size_t decode_sequence(const unsigned char* bytes, std::size_t available, char32_t& scalar) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    scalar = lead;
    return 1;
  }
  if (lead < 0xC2) {
    return 0;  // a continuation byte, or C0/C1 which only start overlong forms
  }
  if (lead < 0xE0) {
    if (available < 2 || !is_continuation(bytes[1])) {
      return 0;
    }
    scalar = (char32_t{lead} & 0x1F) << 6 | (char32_t{bytes[1]} & 0x3F);
    return 2;
  }
  if (lead < 0xF0) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (available < 3 || !in_range(bytes[1], low, high) || !is_continuation(bytes[2])) {
      return 0;
    }
    scalar = (char32_t{lead} & 0x0F) << 12 | (char32_t{bytes[1]} & 0x3F) << 6 |
             (char32_t{bytes[2]} & 0x3F);
    return 3;
  }
  if (lead < 0xF5) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    if (available < 4 || !in_range(bytes[1], low, high) || !is_continuation(bytes[2]) ||
        !is_continuation(bytes[3])) {
      return 0;
    }
    scalar = (char32_t{lead} & 0x07) << 18 | (char32_t{bytes[1]} & 0x3F) << 12 |
             (char32_t{bytes[2]} & 0x3F) << 6 | (char32_t{bytes[3]} & 0x3F);
    return 4;
  }
  return 0;
}

// Length of the maximal subpart at `bytes`, where decode_sequence found no well-formed sequence:
// the bytes that could still start one (lead byte, then second byte within its narrowed range,
// then continuation bytes), or 1 when the lead byte starts none.
std::size_t ill_formed_length(const unsigned char* bytes, std::size_t available) {
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 1;
  }
  std::size_t valid = 1;
  while (valid < length && valid < available &&
         in_range(bytes[valid], valid == 1 ? second_low : 0x80, valid == 1 ? second_high : 0xBF)) {
    ++valid;
  }
  return valid;
}

bool is_white_space(char32_t scalar) {
  if (scalar < 0x80) {
    return scalar == 0x20 || (scalar >= 0x09 && scalar <= 0x0D);
  }
  return u_isUWhiteSpace(static_cast<UChar32>(scalar)) != 0;
}

// Finds the unit that ends exactly at `end`, reading as decode_next does from the front: a byte
// that is not a continuation byte always starts a unit, and a well-formed sequence has at most
// three continuation bytes, so looking back four bytes is enough. Returns the unit's start and
// its scalar value, or nullopt when the last unit is an ill-formed byte.
std::optional<char32_t> decode_last(const unsigned char* bytes, std::size_t end,
                                    std::size_t& start) {
  std::size_t candidate = end - 1;
  while (candidate > 0 && end - candidate < 4 && is_continuation(bytes[candidate])) {
    --candidate;
  }
  char32_t scalar = 0;
  if (decode_sequence(bytes + candidate, end - candidate, scalar) == end - candidate) {
    start = candidate;
    return scalar;
  }
  start = end - 1;
  return std::nullopt;
}

}  // namespace

bool is_valid(std::string_view text) {
  const unsigned char* bytes = bytes_of(text);
  const std::size_t size = text.size();
  std::size_t offset = 0;
  while (offset < size) {
    if (size - offset >= 16 && are_16_ascii(bytes + offset)) {
      offset += 16;
      continue;
    }
    if (bytes[offset] < 0x80) {
      ++offset;
      continue;
    }
    char32_t ignored = 0;
    const std::size_t length = decode_sequence(bytes + offset, size - offset, ignored);
    if (length == 0) {
      return false;
    }
    offset += length;
  }
  return true;
}

std::size_t count_scalars(std::string_view text) {
  const unsigned char* bytes = bytes_of(text);
  const std::size_t size = text.size();
  std::size_t offset = 0;
  std::size_t count = 0;
  while (offset < size) {
    if (size - offset >= 16 && are_16_ascii(bytes + offset)) {
      offset += 16;
      count += 16;
      continue;
    }
    char32_t ignored = 0;
    const std::size_t length = decode_sequence(bytes + offset, size - offset, ignored);
    offset += length == 0 ? 1 : length;
    ++count;
  }
  return count;
}

std::string_view cut_at_boundary(std::string_view text, std::size_t max_bytes) {
  if (max_bytes >= text.size()) {
    return text;
  }
  const unsigned char* bytes = bytes_of(text);
  // Only a continuation byte can sit inside a sequence, and its lead byte is at most three back.
  std::size_t start = max_bytes;
  while (start > 0 && max_bytes - start < 3 && is_continuation(bytes[start])) {
    --start;
  }
  if (start < max_bytes && !is_continuation(bytes[start])) {
    char32_t ignored = 0;
    const std::size_t length = decode_sequence(bytes + start, text.size() - start, ignored);
    if (start + length > max_bytes) {
      return text.substr(0, start);
    }
  }
  return text.substr(0, max_bytes);
}

std::string_view prefix_scalars(std::string_view text, std::size_t max_scalars) {
  std::size_t offset = 0;
  for (std::size_t taken = 0; taken < max_scalars && offset < text.size(); ++taken) {
    decode_next(text, offset);
  }
  return text.substr(0, offset);
}

std::string_view trim_start(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    std::size_t next = offset;
    const std::optional<char32_t> scalar = decode_next(text, next);
    if (!scalar || !is_white_space(*scalar)) {
      break;
    }
    offset = next;
  }
  return text.substr(offset);
}

std::string_view trim_end(std::string_view text) {
  const unsigned char* bytes = bytes_of(text);
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = 0;
    const std::optional<char32_t> scalar = decode_last(bytes, end, start);
    if (!scalar || !is_white_space(*scalar)) {
      break;
    }
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) { return trim_end(trim_start(text)); }

bool is_white_space_only(std::string_view text) { return trim_start(text).empty(); }

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t start = offset;
    const auto scalar = decode_next(text, offset);
    if (scalar && is_white_space(*scalar)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.append(text.substr(start, offset - start));
  }
  return out;
}

void append_scalar(std::string& out, char32_t scalar) {
  if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
    scalar = replacement_character;
  }
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
  } else if (scalar < 0x800) {
    const char encoded[] = {static_cast<char>(0xC0 | (scalar >> 6)),
                            static_cast<char>(0x80 | (scalar & 0x3F))};
    out.append(encoded, sizeof encoded);
  } else if (scalar < 0x10000) {
    const char encoded[] = {static_cast<char>(0xE0 | (scalar >> 12)),
                            static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (scalar & 0x3F))};
    out.append(encoded, sizeof encoded);
  } else {
    const char encoded[] = {static_cast<char>(0xF0 | (scalar >> 18)),
                            static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)),
                            static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (scalar & 0x3F))};
    out.append(encoded, sizeof encoded);
  }
}

std::size_t append_lossy(std::string& out, std::string_view text) {
  const unsigned char* bytes = bytes_of(text);
  const std::size_t size = text.size();
  std::size_t replaced = 0;
  std::size_t kept_from = 0;  // start of the well-formed run not yet appended
  std::size_t offset = 0;
  while (offset < size) {
    if (size - offset >= 16 && are_16_ascii(bytes + offset)) {
      offset += 16;
      continue;
    }
    char32_t ignored = 0;
    const std::size_t length = decode_sequence(bytes + offset, size - offset, ignored);
    if (length != 0) {
      offset += length;
      continue;
    }
    out.append(text.substr(kept_from, offset - kept_from));
    append_scalar(out, replacement_character);
    ++replaced;
    offset += ill_formed_length(bytes + offset, size - offset);
    kept_from = offset;
  }
  out.append(text.substr(kept_from));
  return replaced;
}

std::optional<char32_t> decode_next(std::string_view text, std::size_t& offset) {
  if (offset >= text.size()) {
    return std::nullopt;
  }
  char32_t scalar = 0;
  const std::size_t length = decode_sequence(bytes_of(text) + offset, text.size() - offset, scalar);
  if (length == 0) {
    ++offset;
    return std::nullopt;
  }
  offset += length;
  return scalar;
}

}  // namespace tamrel::utf8
