#include "logging/diagnostic_filter.h"

#include <algorithm>
#include <cstring>

#include "base/utf8.h"

namespace tamrel {

namespace {

constexpr std::string_view kTargetPrefix = "tamrel.";
constexpr std::string_view kRootTarget = "tamrel";

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_target_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

// A byte that may belong to a white-space character: ASCII white space, or any non-ASCII byte.
bool may_be_white_space_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

// True when `target` is `entry` or lies below it.
bool covers(std::string_view entry, std::string_view target) {
  if (target.size() == entry.size()) return target == entry;
  return target.size() > entry.size() && target.starts_with(entry) && target[entry.size()] == '.';
}

}  // namespace

std::string_view diagnostic_level_word(DiagnosticLevel level) {
  switch (level) {
    case DiagnosticLevel::error:
      return "error";
    case DiagnosticLevel::warn:
      return "warn";
    case DiagnosticLevel::info:
      return "info";
    case DiagnosticLevel::debug:
      return "debug";
    case DiagnosticLevel::trace:
      return "trace";
  }
  return "error";
}

std::optional<std::string_view> lower_diagnostic_target_into(std::string_view text, char* out) {
  // Every event passes here: skip the Unicode trim when neither end can be white space.
  const bool may_have_outer_space =
      !text.empty() && (may_be_white_space_byte(text.front()) || may_be_white_space_byte(text.back()));
  const std::string_view trimmed = may_have_outer_space ? utf8::trim_white_space(text) : text;
  if (trimmed.empty()) return std::nullopt;
  std::size_t length = 0;
  for (std::size_t i = 0; i < trimmed.size();) {
    char c = 0;
    if (trimmed[i] == ':' && i + 1 < trimmed.size() && trimmed[i + 1] == ':') {
      c = '.';
      i += 2;
    } else {
      c = ascii_lower(trimmed[i]);
      ++i;
    }
    if (!is_target_character(c) || length == kMaximumDiagnosticTargetBytes) return std::nullopt;
    out[length++] = c;
  }
  return std::string_view(out, length);
}

std::optional<std::string_view> normalize_diagnostic_target_into(std::string_view text,
                                                                 DiagnosticTargetBuffer& buffer) {
  // The body is written after room for the prefix, so that adding it needs no move.
  const auto lowered = lower_diagnostic_target_into(text, buffer.data() + kTargetPrefix.size());
  if (!lowered) return std::nullopt;
  if (*lowered == kRootTarget || lowered->starts_with(kTargetPrefix)) return lowered;
  if (lowered->size() + kTargetPrefix.size() > kMaximumDiagnosticTargetBytes) return std::nullopt;
  std::memcpy(buffer.data(), kTargetPrefix.data(), kTargetPrefix.size());
  return std::string_view(buffer.data(), lowered->size() + kTargetPrefix.size());
}

std::expected<std::string, std::string> normalize_diagnostic_target(std::string_view text) {
  DiagnosticTargetBuffer buffer;
  const auto normalized = normalize_diagnostic_target_into(text, buffer);
  if (!normalized) return std::unexpected(std::string(kInvalidDiagnosticTarget));
  return std::string(*normalized);
}

std::optional<DiagnosticFilterLevel> parse_diagnostic_level(std::string_view text) {
  const std::string_view word = utf8::trim_white_space(text);
  static constexpr std::pair<std::string_view, DiagnosticFilterLevel> kWords[] = {
      {"off", DiagnosticFilterLevel::off},     {"error", DiagnosticFilterLevel::error},
      {"warn", DiagnosticFilterLevel::warn},   {"warning", DiagnosticFilterLevel::warn},
      {"info", DiagnosticFilterLevel::info},   {"debug", DiagnosticFilterLevel::debug},
      {"trace", DiagnosticFilterLevel::trace},
  };
  for (const auto& [name, level] : kWords) {
    if (equals_ignoring_ascii_case(word, name)) return level;
  }
  return std::nullopt;
}

std::expected<DiagnosticFilter, std::string> parse_diagnostic_filter(std::string_view text) {
  const std::string_view trimmed = utf8::trim_white_space(text);
  if (trimmed.empty()) return DiagnosticFilter{};

  DiagnosticFilter filter;
  std::optional<DiagnosticFilterLevel> bare_level;
  std::size_t start = 0;
  while (start <= trimmed.size()) {
    const std::size_t comma = std::min(trimmed.find(',', start), trimmed.size());
    const std::string_view piece = utf8::trim_white_space(trimmed.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals != std::string_view::npos) {
      auto target = normalize_diagnostic_target(piece.substr(0, equals));
      if (!target) return std::unexpected(std::move(target.error()));
      const auto level = parse_diagnostic_level(piece.substr(equals + 1));
      if (!level) {
        return std::unexpected("Unsupported diagnostic level in filter entry: " + std::string(piece));
      }
      filter.entries.push_back({std::move(*target), *level});
    } else {
      const auto level = parse_diagnostic_level(piece);
      if (!level) return std::unexpected("Unsupported diagnostic filter entry: " + std::string(piece));
      bare_level = level;
    }
  }
  filter.default_level = bare_level.value_or(filter.entries.empty() ? DiagnosticFilterLevel::info
                                                                    : DiagnosticFilterLevel::warn);
  std::stable_sort(filter.entries.begin(), filter.entries.end(),
                   [](const DiagnosticFilterEntry& a, const DiagnosticFilterEntry& b) {
                     return a.target.size() > b.target.size();
                   });
  filter.text = std::string(trimmed);
  return filter;
}

bool DiagnosticFilter::admits(DiagnosticLevel level, std::string_view target) const {
  DiagnosticFilterLevel limit = default_level;
  for (const DiagnosticFilterEntry& entry : entries) {
    if (covers(entry.target, target)) {
      limit = entry.level;
      break;
    }
  }
  return limit != DiagnosticFilterLevel::off &&
         static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(limit);
}

bool DiagnosticFilterStore::allows(DiagnosticLevel level, std::string_view target) const {
  if (!may_admit(level)) return false;
  auto guard = state_.read();
  if (!guard || !guard->operator*().has_value()) return level <= DiagnosticLevel::info;
  return (**guard)->admits(level, target);
}

std::string DiagnosticFilterStore::current_text() const {
  auto guard = state_.read();
  if (!guard || !guard->operator*().has_value()) return "info";
  return (**guard)->text;
}

void DiagnosticFilterStore::install_if_absent(DiagnosticFilter filter) {
  auto guard = state_.write();
  if (guard && !guard->operator*().has_value()) install_locked(**guard, std::move(filter));
}

void DiagnosticFilterStore::install_locked(std::optional<DiagnosticFilter>& slot, DiagnosticFilter filter) {
  auto most_verbose = static_cast<std::uint8_t>(filter.default_level);
  for (const auto& entry : filter.entries) {
    most_verbose = std::max(most_verbose, static_cast<std::uint8_t>(entry.level));
  }
  // Widen before the new filter is visible and narrow after, so that no event the installed
  // filter admits is ever refused by the fast path.
  most_verbose_.store(std::max(most_verbose, most_verbose_.load(std::memory_order_relaxed)),
                      std::memory_order_relaxed);
  slot = std::move(filter);
  most_verbose_.store(most_verbose, std::memory_order_relaxed);
}

std::expected<void, std::string> DiagnosticFilterStore::apply(std::string_view text) {
  auto filter = parse_diagnostic_filter(text);
  if (!filter) return std::unexpected(std::move(filter.error()));
  auto installed = replace_if(std::move(*filter), [] { return true; });
  if (!installed) return std::unexpected(std::move(installed.error()));
  return {};
}

void DiagnosticFilterStore::poison_for_testing() { state_.poison_for_testing(); }

}  // namespace tamrel
