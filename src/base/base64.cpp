#include "base/base64.h"

#include <array>

namespace tamrel::base64 {
namespace {

constexpr std::string_view standard_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view url_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::int8_t not_in_alphabet = -1;

using DecodeTable = std::array<std::int8_t, 256>;

constexpr DecodeTable make_decode_table(std::string_view alphabet) {
  DecodeTable table{};
  table.fill(not_in_alphabet);
  for (std::size_t value = 0; value < alphabet.size(); ++value) {
    table[static_cast<unsigned char>(alphabet[value])] = static_cast<std::int8_t>(value);
  }
  return table;
}

constexpr DecodeTable standard_table = make_decode_table(standard_alphabet);
constexpr DecodeTable url_table = make_decode_table(url_alphabet);

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string encode_with(std::span<const std::uint8_t> bytes, std::string_view alphabet,
                        bool padded) {
  const std::size_t full_groups = bytes.size() / 3;
  const std::size_t tail = bytes.size() % 3;
  std::string text;
  text.reserve(full_groups * 4 + (tail == 0 ? 0 : (padded ? 4 : tail + 1)));
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    text.push_back(alphabet[group >> 18]);
    text.push_back(alphabet[(group >> 12) & 0x3F]);
    text.push_back(alphabet[(group >> 6) & 0x3F]);
    text.push_back(alphabet[group & 0x3F]);
  }
  if (tail == 1) {
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    text.push_back(alphabet[group >> 18]);
    text.push_back(alphabet[(group >> 12) & 0x3F]);
    if (padded) {
      text.append("==");
    }
  } else if (tail == 2) {
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8;
    text.push_back(alphabet[group >> 18]);
    text.push_back(alphabet[(group >> 12) & 0x3F]);
    text.push_back(alphabet[(group >> 6) & 0x3F]);
    if (padded) {
      text.push_back('=');
    }
  }
  return text;
}

// Decodes unpadded text whose length is not 1 more than a multiple of four. A final group of
// two or three characters carries 4 or 2 bits that encode always leaves zero; accepting other
// values would give the same bytes a second spelling.
std::optional<std::string> decode_unpadded(std::string_view text, const DecodeTable& table) {
  const auto value_at = [&](std::size_t index) {
    return table[static_cast<unsigned char>(text[index])];
  };
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    const int a = value_at(i);
    const int b = value_at(i + 1);
    const int c = value_at(i + 2);
    const int d = value_at(i + 3);
    if ((a | b | c | d) < 0) {
      return std::nullopt;
    }
    const std::uint32_t group = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 |
                                std::uint32_t(c) << 6 | std::uint32_t(d);
    bytes.push_back(static_cast<char>(group >> 16));
    bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(group & 0xFF));
  }
  const std::size_t tail = text.size() - i;
  if (tail == 2) {
    const int a = value_at(i);
    const int b = value_at(i + 1);
    if ((a | b) < 0 || (b & 0x0F) != 0) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(a << 2 | b >> 4));
  } else if (tail == 3) {
    const int a = value_at(i);
    const int b = value_at(i + 1);
    const int c = value_at(i + 2);
    if ((a | b | c) < 0 || (c & 0x03) != 0) {
      return std::nullopt;
    }
    const std::uint32_t group = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6;
    bytes.push_back(static_cast<char>(group >> 16));
    bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
  } else if (tail != 0) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
  return encode_with(bytes, standard_alphabet, true);
}

std::string encode(std::string_view bytes) { return encode(as_bytes(bytes)); }

std::optional<std::string> decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  // Any '=' left after removing at most two final ones is not in the alphabet and is refused.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  return decode_unpadded(text.substr(0, text.size() - padding), standard_table);
}

std::string encode_url(std::span<const std::uint8_t> bytes) {
  return encode_with(bytes, url_alphabet, false);
}

std::string encode_url(std::string_view bytes) { return encode_url(as_bytes(bytes)); }

std::optional<std::string> decode_url(std::string_view text) {
  return decode_unpadded(text, url_table);
}

}  // namespace tamrel::base64
