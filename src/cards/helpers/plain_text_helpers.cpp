#include "cards/helpers/plain_text_helpers.h"

#include <algorithm>

#include "base/utf8.h"

namespace tamrel::cards {
namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

}  // namespace

void collect_rich_text(const json::Value& node, std::vector<std::string>& texts) {
  if (const json::Value* text = node.find("text"); text != nullptr && text->is_string()) texts.push_back(text->as_string());
  if (const json::Value* content = node.find("content"); content != nullptr && content->is_array()) {
    for (const json::Value& child : content->as_array()) collect_rich_text(child, texts);
  }
}

std::string rich_content_paragraphs(const json::Value& value) {
  const json::Value* content = value.find("content");
  if (content == nullptr || !content->is_array()) return {};
  std::vector<std::string> paragraphs;
  for (const json::Value& child : content->as_array()) {
    std::vector<std::string> texts;
    collect_rich_text(child, texts);
    const std::string joined = join(texts, "");
    const std::string_view trimmed = utf8::trim_white_space(joined);
    if (!trimmed.empty()) paragraphs.emplace_back(trimmed);
  }
  return join(paragraphs, "\n\n");
}

std::vector<std::pair<std::string, std::string>> check_option_texts(const std::vector<CheckOption>& options) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const CheckOption& option : options) texts.emplace_back(option.id, rich_content_paragraphs(option.text));
  return texts;
}

std::optional<ChoiceCheckView> choice_check_view(const LessonCheck& check, std::uint8_t flag) {
  if (check.kind != LessonCheck::Kind::Choice) return std::nullopt;
  auto options = check_option_texts(check.options);
  std::stable_sort(options.begin(), options.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return ChoiceCheckView{rich_content_paragraphs(check.prompt), std::move(options), flag};
}

std::vector<std::string> non_blank_texts(const std::vector<ExtractedBlock>& blocks) {
  std::vector<std::string> texts;
  for (const ExtractedBlock& block : blocks) {
    if (!utf8::trim_white_space(block.text).empty()) texts.push_back(block.text);
  }
  return texts;
}

std::string extracted_unit_text(const std::vector<ExtractedBlock>& blocks, std::string_view section_title) {
  std::string text = join(non_blank_texts(blocks), "\n\n");
  if (!text.empty()) return text;
  const bool has_assets = std::any_of(blocks.begin(), blocks.end(),
                                      [](const ExtractedBlock& block) { return !block.source_asset_ids.empty(); });
  if (!has_assets) return {};
  return std::string(section_title) +
         " contains embedded visual material with no extractable text. Use the attached source assets as evidence and "
         "do not infer unsupported details.";
}

std::string escape_html_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&#39;");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace tamrel::cards
