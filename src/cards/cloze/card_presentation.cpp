#include "cards/cloze/card_presentation.h"

#include <charconv>

#include <fmt/format.h>

#include "base/json/text_reader.h"
#include "cards/cloze/cloze_markers.h"
#include "cards/content/rich_document.h"
#include "logging/error_mapping.h"

namespace tamrel::cards {
namespace {

std::unexpected<CommandError> invalid_mode() {
  return fail("invalid_cloze_mode", "Choose one-at-a-time or all-blanks-together Fill in the blank mode.");
}

std::unexpected<CommandError> missing_variant() {
  return fail("invalid_cloze_variant", "The selected Fill in the blank presentation no longer exists.");
}

std::uint32_t rotated_number(const ParsedCloze& parsed, std::int64_t rotation_number) {
  const auto position = static_cast<std::uint64_t>(rotation_number < 0 ? 0 : rotation_number);
  return parsed.blank_numbers[position % parsed.blank_numbers.size()];
}

// "cloze:" and an unsigned 32-bit decimal number, an optional "+" first.
std::optional<std::uint32_t> key_number(std::string_view key) {
  if (!key.starts_with("cloze:")) return std::nullopt;
  std::string_view digits = key.substr(6);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return number;
}

Result<json::Value> read_side(const std::string& text) {
  auto document = json::parse(text);
  if (!document) return std::unexpected(json_error_to_app_error(document.error()));
  return std::move(*document);
}

Result<CardPresentation> basic_presentation(const CardPresentationRequest& request) {
  auto front = read_side(request.front_doc);
  if (!front) return std::unexpected(front.error());
  auto back = read_side(request.back_doc);
  if (!back) return std::unexpected(back.error());
  if (request.direction == "forward") {
    return CardPresentation{"basic", "Basic", request.front_text, request.back_text, std::move(*front), std::move(*back)};
  }
  if (request.direction == "reverse") {
    return CardPresentation{"basic", "Reverse", request.back_text, request.front_text, std::move(*back), std::move(*front)};
  }
  return fail("invalid_generated_card", "A Basic note contains an unsupported generated-card direction.");
}

Result<CardPresentation> cloze_presentation(const CardPresentationRequest& request) {
  if (request.cloze_mode != "all_together" && request.cloze_mode != "one_at_a_time") return invalid_mode();
  auto parsed = parse_cloze_markers(request.cloze_source);
  if (!parsed) return std::unexpected(parsed.error());
  std::optional<std::uint32_t> selected;
  if (request.cloze_mode == "one_at_a_time") {
    if (request.presentation_key) {
      if (*request.presentation_key == "cloze:all") {
        return fail("invalid_cloze_variant", "This Fill in the blank card is not configured to hide every blank together.");
      }
      const auto number = key_number(*request.presentation_key);
      if (!number || !parsed->hidden_texts.contains(*number)) return missing_variant();
      selected = number;
    } else {
      selected = rotated_number(*parsed, request.rotation_number);
    }
  }
  const std::size_t groups = parsed->blank_numbers.size();
  std::string label = selected ? fmt::format("Fill in the blank · {} alternating {}", groups, groups == 1 ? "blank" : "blanks")
                               : std::string("Fill in the blank · all blanks");
  std::string prompt = render_cloze_prompt_text(parsed->segments, selected);
  std::string answer = render_cloze_answer_text(*parsed, selected);
  json::Value prompt_doc = plain_text_to_rich_document(prompt);
  json::Value answer_doc = plain_text_to_rich_document(answer);
  return CardPresentation{"cloze", std::move(label), std::move(prompt), std::move(answer), std::move(prompt_doc),
                          std::move(answer_doc)};
}

}  // namespace

Result<CardPresentation> resolve_card_presentation(const CardPresentationRequest& request) {
  if (request.note_type == "basic") return basic_presentation(request);
  if (request.note_type == "cloze" && request.direction == "forward" && request.template_ordinal == 0) {
    return cloze_presentation(request);
  }
  return fail("invalid_generated_card", "The Fill in the blank note contains an unsupported active card identity.");
}

Result<std::string> validate_cloze_mode(std::string_view note_type, std::string_view cloze_source,
                                        std::string_view cloze_mode, std::int64_t rotation_number) {
  if (note_type != "cloze") return std::string();
  if (cloze_mode != "all_together" && cloze_mode != "one_at_a_time") return invalid_mode();
  if (cloze_mode == "all_together") return std::string("cloze:all");
  auto parsed = parse_cloze_markers(cloze_source);
  if (!parsed) return std::unexpected(parsed.error());
  return fmt::format("cloze:{}", rotated_number(*parsed, rotation_number));
}

}  // namespace tamrel::cards
