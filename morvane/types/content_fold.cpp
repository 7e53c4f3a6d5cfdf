#include "morvane/types/content_fold.h"

#include <array>
#include <cstddef>

namespace morvane {

namespace {

// Eight bytes at a time the fold is h·31⁸ + Σ byteᵢ·31⁷⁻ⁱ; the products come from tables, which
// keeps the work off the multiplier and off one long dependency chain.
struct FoldTables {
  std::array<std::array<std::uint64_t, 256>, 8> products{};  // [j][b] = b·31ʲ
  std::uint64_t power8 = 1;
};

const FoldTables& fold_tables() {
  static const FoldTables tables = [] {
    FoldTables t;
    std::uint64_t power = 1;
    for (std::size_t j = 0; j < 8; ++j) {
      for (std::uint64_t b = 0; b < 256; ++b) t.products[j][b] = b * power;
      power *= 31;
    }
    t.power8 = power;
    return t;
  }();
  return tables;
}

}  // namespace

std::uint64_t content_fold(std::string_view text) {
  const FoldTables& t = fold_tables();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::uint64_t h = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t block = t.products[7][bytes[i]] + t.products[6][bytes[i + 1]] +
                                t.products[5][bytes[i + 2]] + t.products[4][bytes[i + 3]] +
                                t.products[3][bytes[i + 4]] + t.products[2][bytes[i + 5]] +
                                t.products[1][bytes[i + 6]] + t.products[0][bytes[i + 7]];
    h = h * t.power8 + block;
  }
  for (; i < text.size(); ++i) h = h * 31 + bytes[i];
  return h;
}

}  // namespace morvane
