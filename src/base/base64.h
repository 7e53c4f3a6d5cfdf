// Base64 of RFC 4648: the standard alphabet with '=' padding (section 4) and the URL- and
// file-name-safe alphabet without padding (section 5). Decoding is strict and canonical, so that
// a byte string has exactly one accepted text: wrong length, misplaced or missing padding,
// white space, characters of the other alphabet and non-zero unused bits in the last character
// are all refused. Decoded bytes are returned in a std::string. Pure functions; any thread may
// call them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tamrel::base64 {

std::string encode(std::span<const std::uint8_t> bytes);
std::string encode(std::string_view bytes);

// Accepts exactly what encode produces: length a multiple of four, zero to two '=' only at the end.
std::optional<std::string> decode(std::string_view text);

// '-' and '_' instead of '+' and '/', and no padding.
std::string encode_url(std::span<const std::uint8_t> bytes);
std::string encode_url(std::string_view bytes);

// Accepts exactly what encode_url produces: no '=', and a length that is not 1 more than a
// multiple of four (such a last character would hold fewer than 8 bits).
std::optional<std::string> decode_url(std::string_view text);

}  // namespace tamrel::base64
