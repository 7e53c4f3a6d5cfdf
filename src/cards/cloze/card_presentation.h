// What any card of a basic or fill-in-the-blank note shows: for a basic card its direction
// picks the prompt side, for a fill-in-the-blank card its mode, presentation key or rotation
// number picks the hidden blanks; the result carries the label, both texts and both rich
// documents. validate_cloze_mode picks the presentation key of one review. Every place that
// presents such a card goes through here, so a note looks the same everywhere. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel::cards {

struct CardPresentationRequest {
  std::string direction;  // "forward" or "reverse"
  std::string note_type;  // "basic" or "cloze"
  std::string front_doc;  // stored JSON text (basic notes)
  std::string back_doc;
  std::string front_text;
  std::string back_text;
  std::string cloze_source;
  std::string cloze_mode;  // "all_together" or "one_at_a_time"
  std::int64_t template_ordinal = 0;
  std::int64_t rotation_number = 0;
  std::optional<std::string> presentation_key;
};

struct CardPresentation {
  std::string kind;  // "basic" or "cloze"
  std::string card_label;
  std::string prompt_text;
  std::string answer_text;
  json::Value prompt_doc;
  json::Value answer_doc;
};

Result<CardPresentation> resolve_card_presentation(const CardPresentationRequest& request);

// The presentation key of one review ("cloze:all", "cloze:N"), or empty for other note types.
Result<std::string> validate_cloze_mode(std::string_view note_type, std::string_view cloze_source,
                                        std::string_view cloze_mode, std::int64_t rotation_number);

}  // namespace tamrel::cards
