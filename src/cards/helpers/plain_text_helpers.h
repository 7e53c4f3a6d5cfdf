// Plain text of structured content for other subsystems: the texts of a rich content tree, its
// paragraphs, the plain view of a lesson's choice check, the text of an extracted section (with
// a usable sentence when it holds only pictures), and text made safe for HTML. Pure, no errors;
// any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"

namespace tamrel::cards {

// Appends the node's own string "text" (empty ones too), then its children's, depth first.
void collect_rich_text(const json::Value& node, std::vector<std::string>& texts);

// The children of the value's "content" as paragraphs: each child's texts concatenated and
// trimmed, empty ones dropped, joined by a blank line.
std::string rich_content_paragraphs(const json::Value& value);

struct CheckOption {
  std::string id;
  json::Value text;  // rich content
};

// A lesson check as the plain views read it: a choice check has a prompt and options.
struct LessonCheck {
  enum class Kind : std::uint8_t { Choice, Other };
  Kind kind = Kind::Other;
  json::Value prompt;
  std::vector<CheckOption> options;
};

struct ChoiceCheckView {
  std::string prompt;
  std::vector<std::pair<std::string, std::string>> options;  // by identifier bytes
  std::uint8_t flag = 0;
  friend bool operator==(const ChoiceCheckView&, const ChoiceCheckView&) = default;
};

std::vector<std::pair<std::string, std::string>> check_option_texts(const std::vector<CheckOption>& options);
std::optional<ChoiceCheckView> choice_check_view(const LessonCheck& check, std::uint8_t flag);

struct ExtractedBlock {
  std::string text;
  std::vector<std::string> source_asset_ids;
};

// The blocks' texts that are not blank, untrimmed, in block order.
std::vector<std::string> non_blank_texts(const std::vector<ExtractedBlock>& blocks);
std::string extracted_unit_text(const std::vector<ExtractedBlock>& blocks, std::string_view section_title);

// & < > " ' replaced in that order (an entity already there is escaped again).
std::string escape_html_text(std::string_view text);

}  // namespace tamrel::cards
