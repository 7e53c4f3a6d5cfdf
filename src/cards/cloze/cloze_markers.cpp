#include "cards/cloze/cloze_markers.h"

#include <algorithm>
#include <charconv>

#include "base/utf8.h"

namespace tamrel::cards {
namespace {

std::unexpected<CommandError> invalid_marker() {
  return fail("invalid_cloze_marker",
              "A fill-in-the-blank marker is incomplete or nested. Select text and use Mark as blank instead of typing "
              "marker braces manually.");
}

bool contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

}  // namespace

Result<ParsedCloze> parse_cloze_markers(std::string_view text) {
  if (utf8::is_white_space_only(text) || utf8::count_scalars(text) > kClozeTextMaxCharacters) {
    return fail("invalid_cloze_text", "Fill-in-the-blank text must contain 1 to 200000 characters.");
  }
  ParsedCloze parsed;
  std::string_view rest = text;
  while (true) {
    const std::size_t open = rest.find("{{c");
    if (open == std::string_view::npos) {
      if (contains(rest, "{{") || contains(rest, "}}")) return invalid_marker();
      if (!rest.empty()) {
        parsed.segments.push_back({false, 0, std::string(rest)});
        parsed.complete_statement.append(rest);
      }
      if (parsed.blank_numbers.empty()) return fail("missing_cloze_blank", "Mark at least one word or phrase as a blank.");
      return parsed;
    }
    const std::string_view before = rest.substr(0, open);
    if (contains(before, "}}")) return invalid_marker();
    if (!before.empty()) {
      parsed.segments.push_back({false, 0, std::string(before)});
      parsed.complete_statement.append(before);
    }
    const std::string_view marker = rest.substr(open + 3);
    const std::size_t colons = marker.find("::");
    if (colons == std::string_view::npos || colons == 0) return invalid_marker();
    const std::string_view digits = marker.substr(0, colons);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return invalid_marker();
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1 || number > 10'000) {
      return invalid_marker();
    }
    const std::string_view after_colons = marker.substr(colons + 2);
    const std::size_t close = after_colons.find("}}");
    if (close == std::string_view::npos) return invalid_marker();
    const std::string_view hidden = after_colons.substr(0, close);
    const std::string_view trimmed = utf8::trim_white_space(hidden);
    if (trimmed.empty() || contains(hidden, "{{")) return invalid_marker();
    if (!std::binary_search(parsed.blank_numbers.begin(), parsed.blank_numbers.end(), number)) {
      parsed.blank_numbers.insert(std::upper_bound(parsed.blank_numbers.begin(), parsed.blank_numbers.end(), number), number);
    }
    parsed.hidden_texts[number].emplace_back(trimmed);
    parsed.segments.push_back({true, number, std::string(trimmed)});
    parsed.complete_statement.append(trimmed);
    rest = after_colons.substr(close + 2);
  }
}

std::string render_cloze_prompt_text(const std::vector<ClozeSegment>& segments, std::optional<std::uint32_t> selected) {
  std::string out;
  for (const ClozeSegment& segment : segments) {
    const bool hidden = segment.blank && (!selected || *selected == segment.number);
    out.append(hidden ? kClozePlaceholder : std::string_view(segment.text));
  }
  return out;
}

std::string render_cloze_answer_text(const ParsedCloze& parsed, std::optional<std::uint32_t> selected) {
  std::string joined;
  const auto add = [&joined](const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      if (!joined.empty()) joined.append(" \u00B7 ");
      joined.append(text);
    }
  };
  if (selected) {
    if (auto it = parsed.hidden_texts.find(*selected); it != parsed.hidden_texts.end()) add(it->second);
  } else {
    for (const auto& [number, texts] : parsed.hidden_texts) add(texts);
  }
  return joined + "\n\nComplete statement: " + parsed.complete_statement;
}

}  // namespace tamrel::cards
