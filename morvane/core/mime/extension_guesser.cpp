#include "morvane/core/mime/extension_guesser.h"

#include <algorithm>
#include <array>
#include <string>

#include "morvane/core/mime/byte_order.h"

namespace morvane {
namespace {

struct ExtensionGuess {
  std::string_view extension;
  std::string_view mime_type;
};

constexpr ExtensionGuess kGuesses[] = {
#include "morvane/core/mime/extension_guesses.inc"
};

constexpr bool sorted_by_extension() {
  for (std::size_t i = 1; i < std::size(kGuesses); ++i) {
    if (!(kGuesses[i - 1].extension < kGuesses[i].extension)) return false;
  }
  return true;
}
static_assert(sorted_by_extension(), "extension_guesses.inc must be sorted and free of repeats");

}  // namespace

std::optional<std::string_view> guess_mime_from_extension(std::string_view extension) {
  if (extension.empty()) return std::nullopt;
  const std::string lower = mime_bytes::ascii_lowered(extension);
  const auto* end = std::end(kGuesses);
  const auto* found = std::lower_bound(
      std::begin(kGuesses), end, lower,
      [](const ExtensionGuess& entry, const std::string& key) { return entry.extension < key; });
  if (found == end || found->extension != lower) return std::nullopt;
  return found->mime_type;
}

}  // namespace morvane
