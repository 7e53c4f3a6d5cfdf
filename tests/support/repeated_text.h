// Text fixtures for length limits counted in characters: a piece repeated, and a character
// outside the Basic Multilingual Plane (four UTF-8 bytes, one character).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrel::testing {

// U+1F600.
inline constexpr std::string_view kFourByteCharacter = "\xF0\x9F\x98\x80";

inline std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

}  // namespace tamrel::testing
