// A semantic version (major.minor.patch, an optional pre-release after "-" and optional build
// metadata after "+"), parsed strictly: numbers without leading zeros, identifiers of ASCII
// letters, digits and hyphens, none empty. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_error.h"

namespace tamrel {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  [[nodiscard]] std::string text() const;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace tamrel
