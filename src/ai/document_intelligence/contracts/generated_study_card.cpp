#include "ai/document_intelligence/contracts/generated_study_card.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "base/utf8.h"

namespace tamrel {
namespace {

constexpr std::size_t kMaxTextCharacters = 50'000;
constexpr std::size_t kMaxTags = 32;
constexpr std::size_t kMaxTagCharacters = 64;
constexpr std::size_t kMaxBlanks = 4;
constexpr std::size_t kMaxBlankCharacters = 160;
constexpr std::string_view kOutputInvalid = "ai_document_output_invalid";

CommandError card_refusal(std::uint64_t position, std::string_view tail) {
  // The position is 0-based; messages name the card from 1 (saturating at the largest count).
  const std::uint64_t number = position == UINT64_MAX ? position : position + 1;
  return CommandError(std::string(kOutputInvalid), fmt::format("Generated card {}{}", number, tail));
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// True when the 8 bytes at `bytes` are all printable ASCII (0x20..0x7E): no control character,
// no DEL and no byte of a multi-byte sequence.
bool printable_ascii_8(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const std::uint64_t below_space = (word - ones * 0x20) & ~word & highs;  // a byte below 0x20
  const std::uint64_t del_or_above = ((word + ones) | word) & highs;      // a byte of 0x7F or more
  return (below_space | del_or_above) == 0;
}

struct TextScan {
  std::size_t characters = 0;
  bool refused_character = false;  // a control character `allowed` does not admit, or a byte that is not UTF-8
};

// One pass over a text: its length in characters and whether it holds a refused character. Runs
// of printable ASCII, the bulk of model text, are taken eight bytes at a time.
template <class Allowed>
TextScan scan_text(std::string_view text, Allowed allowed) {
  TextScan scan;
  std::size_t offset = 0;
  while (offset < text.size()) {
    if (text.size() - offset >= 8 && printable_ascii_8(text.data() + offset)) {
      offset += 8;
      scan.characters += 8;
      continue;
    }
    const auto scalar = utf8::decode_next(text, offset);
    ++scan.characters;
    if (!scalar || (is_control(*scalar) && !allowed(*scalar))) scan.refused_character = true;
  }
  return scan;
}

std::string lower_case(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

json::Array tag_values(const std::vector<std::string>& tags) {
  json::Array values;
  values.reserve(tags.size());
  for (const std::string& tag : tags) values.emplace_back(tag);
  return values;
}

json::Value basic_form(std::string front, std::string back, bool reverse_enabled, const std::vector<std::string>& tags) {
  json::Object card;
  card.insert_or_assign("type", "basic");
  card.insert_or_assign("front", std::move(front));
  card.insert_or_assign("back", std::move(back));
  card.insert_or_assign("reverseEnabled", reverse_enabled);
  card.insert_or_assign("tags", json::Value(tag_values(tags)));
  return json::Value(std::move(card));
}

// Checks two text fields and the tags, in that order, then gives the basic form.
Result<json::Value> two_sided(std::uint64_t position, std::string_view front_field, const std::string& front,
                              std::string_view back_field, const std::string& back,
                              const std::vector<std::string>& tags, bool reverse_enabled) {
  if (auto ok = check_card_text_field(position, front_field, front); !ok) return std::unexpected(ok.error());
  if (auto ok = check_card_text_field(position, back_field, back); !ok) return std::unexpected(ok.error());
  if (auto ok = check_card_tags(position, tags); !ok) return std::unexpected(ok.error());
  return basic_form(front, back, reverse_enabled, tags);
}

Result<json::Value> render_multiple_choice(const GeneratedMultipleChoiceCard& card, std::uint64_t position) {
  if (auto ok = check_card_text_field(position, "question", card.question); !ok) return std::unexpected(ok.error());
  if (auto ok = check_card_text_field(position, "explanation", card.explanation); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto ok = check_card_tags(position, card.tags); !ok) return std::unexpected(ok.error());
  if (card.options.size() != 4 || card.correct_index > 3) {
    return std::unexpected(card_refusal(position, " must have four options and a correctIndex from 0 through 3."));
  }
  std::set<std::string> seen;
  for (std::size_t i = 0; i < card.options.size(); ++i) {
    if (auto ok = check_card_text_field(position, fmt::format("options[{}]", i), card.options[i]); !ok) {
      return std::unexpected(ok.error());
    }
    if (!seen.insert(lower_case(utf8::trim_white_space(card.options[i]))).second) {
      return std::unexpected(card_refusal(position, " contains duplicate multiple-choice options."));
    }
  }
  static constexpr std::array<std::string_view, 4> kLetters = {"A", "B", "C", "D"};
  std::string front(utf8::trim_white_space(card.question));
  front.append("\n\n");
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) front.push_back('\n');
    front.append(kLetters[i]).append(". ").append(utf8::trim_white_space(card.options[i]));
  }
  const std::size_t c = static_cast<std::size_t>(card.correct_index);
  std::string back = fmt::format("**Answer: {}. {}**\n\n{}", kLetters[c], utf8::trim_white_space(card.options[c]),
                                 utf8::trim_white_space(card.explanation));
  return basic_form(std::move(front), std::move(back), false, card.tags);
}

Result<json::Value> render_cloze(const GeneratedClozeCard& card, std::uint64_t position) {
  if (auto ok = check_card_text_field(position, "text", card.text); !ok) return std::unexpected(ok.error());
  if (auto ok = check_card_tags(position, card.tags); !ok) return std::unexpected(ok.error());
  if (card.mode != "one_at_a_time" && card.mode != "all_together") {
    return std::unexpected(card_refusal(position, " has an unsupported cloze mode."));
  }
  auto text = build_cloze_text(position, card.text, card.blanks);
  if (!text) return std::unexpected(text.error());
  json::Object out;
  out.insert_or_assign("type", "cloze");
  out.insert_or_assign("text", std::move(*text));
  out.insert_or_assign("mode", card.mode);
  out.insert_or_assign("tags", json::Value(tag_values(card.tags)));
  return json::Value(std::move(out));
}

}  // namespace

Result<void> check_card_text_field(std::uint64_t position, std::string_view field, std::string_view text) {
  const TextScan scan = scan_text(text, [](char32_t c) { return c == U'\t' || c == U'\n'; });
  if (scan.characters > kMaxTextCharacters || scan.refused_character || utf8::trim_white_space(text).empty()) {
    return std::unexpected(card_refusal(position, fmt::format(" has an empty, oversized, or invalid {} field.", field)));
  }
  return {};
}

Result<void> check_card_tags(std::uint64_t position, std::span<const std::string> tags) {
  if (tags.size() > kMaxTags) return std::unexpected(card_refusal(position, " contains too many tags."));
  for (const std::string& tag : tags) {
    const TextScan scan = scan_text(tag, [](char32_t) { return false; });
    if (scan.characters > kMaxTagCharacters || scan.refused_character || tag.starts_with('#') ||
        utf8::trim_white_space(tag).empty()) {
      return std::unexpected(card_refusal(position, " contains an invalid tag."));
    }
  }
  return {};
}

Result<std::string> build_cloze_text(std::uint64_t position, std::string_view text,
                                     std::span<const std::string> blanks) {
  if (blanks.empty() || blanks.size() > kMaxBlanks) {
    return std::unexpected(card_refusal(position, fmt::format(" must select between one and {} cloze blanks.", kMaxBlanks)));
  }
  const auto invalid_blank = [&] {
    return std::unexpected(card_refusal(position, " contains an invalid or duplicate cloze blank."));
  };
  // Every blank is checked before any is searched, so a repeated blank is refused as such.
  std::vector<std::string_view> trimmed;
  trimmed.reserve(blanks.size());
  for (const std::string& blank : blanks) {
    const std::string_view t = utf8::trim_white_space(blank);
    if (t.empty() || utf8::count_scalars(t) > kMaxBlankCharacters || t.find("{{") != std::string_view::npos ||
        t.find("}}") != std::string_view::npos || std::find(trimmed.begin(), trimmed.end(), t) != trimmed.end()) {
      return invalid_blank();
    }
    trimmed.push_back(t);
  }

  struct Span {
    std::size_t start;
    std::size_t end;
    std::size_t ordinal;
  };
  std::vector<Span> spans;
  const auto unplaced = [&] {
    return std::unexpected(card_refusal(
        position, " selected a cloze blank that is not an exact non-overlapping substring of its text."));
  };
  for (std::size_t k = 0; k < trimmed.size(); ++k) {
    const std::string_view t = trimmed[k];
    std::size_t from = 0;
    std::optional<Span> placed;
    while (!placed) {
      const std::size_t at = text.find(t, from);
      if (at == std::string_view::npos) return unplaced();
      const std::size_t end = at + t.size();
      const bool overlaps = std::any_of(spans.begin(), spans.end(),
                                        [&](const Span& s) { return at < s.end && end > s.start; });
      if (!overlaps) {
        placed = Span{at, end, k + 1};
      } else if (end < text.size()) {
        from = end;
      } else {
        return unplaced();
      }
    }
    spans.push_back(*placed);
  }

  // Replaced from the end of the text so that the offsets of the spans not yet replaced hold.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start > b.start; });
  std::string out(text);
  for (const Span& span : spans) {
    out.replace(span.start, span.end - span.start,
                fmt::format("{{{{c{}::{}}}}}", span.ordinal, trimmed[span.ordinal - 1]));
  }
  return out;
}

Result<json::Value> render_generated_card(const GeneratedStudyCard& card, std::uint64_t position) {
  return std::visit(
      [&](const auto& c) -> Result<json::Value> {
        using Card = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<Card, GeneratedBasicCard>) {
          return two_sided(position, "front", c.front, "back", c.back, c.tags, false);
        } else if constexpr (std::is_same_v<Card, GeneratedDefinitionCard>) {
          return two_sided(position, "term", c.term, "definition", c.definition, c.tags, true);
        } else if constexpr (std::is_same_v<Card, GeneratedCriticalThinkingCard>) {
          return two_sided(position, "prompt", c.prompt, "answer", c.answer, c.tags, false);
        } else if constexpr (std::is_same_v<Card, GeneratedMultipleChoiceCard>) {
          return render_multiple_choice(c, position);
        } else {
          return render_cloze(c, position);
        }
      },
      card);
}

}  // namespace tamrel
