#include "startup/semantic_version.h"

#include <fmt/core.h>

#include <charconv>
#include <optional>

#include "startup/startup_errors.h"

namespace tamrel {
namespace {

bool is_identifier_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated identifiers; in a pre-release a numeric identifier has no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      if (!is_identifier_character(c)) return false;
    }
    if (numeric_without_leading_zero && is_digits(part) && part.size() > 1 && part.front() == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::string SemanticVersion::text() const {
  std::string out = fmt::format("{}.{}.{}", major, minor, patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  const auto refuse = [&] { return std::unexpected(startup_errors::invalid_version(text)); };
  SemanticVersion version;
  std::string_view rest = text;
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return refuse();
    rest = rest.substr(0, plus);
  }
  if (const std::size_t minus = rest.find('-'); minus != std::string_view::npos) {
    version.pre_release = std::string(rest.substr(minus + 1));
    if (!valid_identifiers(version.pre_release, true)) return refuse();
    rest = rest.substr(0, minus);
  }
  const std::size_t first = rest.find('.');
  const std::size_t second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (second == std::string_view::npos) return refuse();
  const auto major = parse_number(rest.substr(0, first));
  const auto minor = parse_number(rest.substr(first + 1, second - first - 1));
  const auto patch = parse_number(rest.substr(second + 1));
  if (!major || !minor || !patch) return refuse();
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace tamrel
