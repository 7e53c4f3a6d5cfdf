// The card contract of card batch replies. A reply's "cards" array decodes into
// GeneratedStudyCard records (tagged by "type"; every record refuses unknown keys), and each card
// with its 0-based position goes through render_generated_card, which refuses a card whose
// texts, tags, options or cloze blanks break the contract ("ai_document_output_invalid",
// "Generated card N …", the first failing check deciding) and turns an accepted card into its
// card import object: the basic form {"type":"basic","front","back","reverseEnabled","tags"} or
// the cloze form {"type":"cloze","text","mode","tags"}.
//
// Lengths count Unicode scalar values; trimming removes Unicode white space; the output carries
// the reply's own texts untrimmed, except the composed multiple-choice texts and the marked cloze
// blanks. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "base/json/value.h"

namespace tamrel {

struct GeneratedBasicCard {
  std::string front;
  std::string back;
  std::vector<std::string> tags;
  friend bool operator==(const GeneratedBasicCard&, const GeneratedBasicCard&) = default;
};
constexpr auto describe_json(json::For<GeneratedBasicCard>) {
  return json::record<GeneratedBasicCard>("GeneratedBasicCard", json::required("front", &GeneratedBasicCard::front),
                                          json::required("back", &GeneratedBasicCard::back),
                                          json::defaulted("tags", &GeneratedBasicCard::tags));
}

struct GeneratedMultipleChoiceCard {
  std::string question;
  std::vector<std::string> options;
  std::uint64_t correct_index = 0;
  std::string explanation;
  std::vector<std::string> tags;
  friend bool operator==(const GeneratedMultipleChoiceCard&, const GeneratedMultipleChoiceCard&) = default;
};
constexpr auto describe_json(json::For<GeneratedMultipleChoiceCard>) {
  return json::record<GeneratedMultipleChoiceCard>(
      "GeneratedMultipleChoiceCard", json::required("question", &GeneratedMultipleChoiceCard::question),
      json::required("options", &GeneratedMultipleChoiceCard::options),
      json::required<json::Usize>("correctIndex", &GeneratedMultipleChoiceCard::correct_index),
      json::required("explanation", &GeneratedMultipleChoiceCard::explanation),
      json::defaulted("tags", &GeneratedMultipleChoiceCard::tags));
}

struct GeneratedCriticalThinkingCard {
  std::string prompt;
  std::string answer;
  std::vector<std::string> tags;
  friend bool operator==(const GeneratedCriticalThinkingCard&, const GeneratedCriticalThinkingCard&) = default;
};
constexpr auto describe_json(json::For<GeneratedCriticalThinkingCard>) {
  return json::record<GeneratedCriticalThinkingCard>(
      "GeneratedCriticalThinkingCard", json::required("prompt", &GeneratedCriticalThinkingCard::prompt),
      json::required("answer", &GeneratedCriticalThinkingCard::answer),
      json::defaulted("tags", &GeneratedCriticalThinkingCard::tags));
}

// A cloze card without "mode" reads as "one_at_a_time", without "tags" as no tags.
struct GeneratedClozeCard {
  std::string text;
  std::vector<std::string> blanks;
  std::string mode = "one_at_a_time";
  std::vector<std::string> tags;
  friend bool operator==(const GeneratedClozeCard&, const GeneratedClozeCard&) = default;
};
constexpr auto describe_json(json::For<GeneratedClozeCard>) {
  return json::record<GeneratedClozeCard>("GeneratedClozeCard", json::required("text", &GeneratedClozeCard::text),
                                          json::required("blanks", &GeneratedClozeCard::blanks),
                                          json::defaulted("mode", &GeneratedClozeCard::mode),
                                          json::defaulted("tags", &GeneratedClozeCard::tags));
}

struct GeneratedDefinitionCard {
  std::string term;
  std::string definition;
  std::vector<std::string> tags;
  friend bool operator==(const GeneratedDefinitionCard&, const GeneratedDefinitionCard&) = default;
};
constexpr auto describe_json(json::For<GeneratedDefinitionCard>) {
  return json::record<GeneratedDefinitionCard>("GeneratedDefinitionCard",
                                               json::required("term", &GeneratedDefinitionCard::term),
                                               json::required("definition", &GeneratedDefinitionCard::definition),
                                               json::defaulted("tags", &GeneratedDefinitionCard::tags));
}

using GeneratedStudyCard = std::variant<GeneratedBasicCard, GeneratedMultipleChoiceCard, GeneratedCriticalThinkingCard,
                                        GeneratedClozeCard, GeneratedDefinitionCard>;

// Checks of one text field: at most 50,000 characters counted before trimming, not blank, and no
// control character other than tab and line feed. `field` is the name the message shows.
Result<void> check_card_text_field(std::uint64_t position, std::string_view field, std::string_view text);
// At most 32 tags; each not blank, at most 64 characters before trimming, not starting with "#"
// (its first character before trimming), and with no control character at all.
Result<void> check_card_tags(std::uint64_t position, std::span<const std::string> tags);
// The cloze text with each blank's first free occurrence replaced by "{{cK::blank}}", K the
// blank's 1-based place in the list.
Result<std::string> build_cloze_text(std::uint64_t position, std::string_view text,
                                     std::span<const std::string> blanks);
// The card import object of an accepted card, or the first failing check's refusal.
Result<json::Value> render_generated_card(const GeneratedStudyCard& card, std::uint64_t position);

}  // namespace tamrel

template <>
struct tamrel::json::Description<tamrel::GeneratedStudyCard> {
  static constexpr auto value = json::tagged<tamrel::GeneratedStudyCard>(
      "GeneratedStudyCard", "type", json::variant<tamrel::GeneratedBasicCard>("basic", "Basic"),
      json::variant<tamrel::GeneratedMultipleChoiceCard>("multiple_choice", "MultipleChoice"),
      json::variant<tamrel::GeneratedCriticalThinkingCard>("critical_thinking", "CriticalThinking"),
      json::variant<tamrel::GeneratedClozeCard>("cloze", "Cloze"),
      json::variant<tamrel::GeneratedDefinitionCard>("definition", "Definition"));
};
