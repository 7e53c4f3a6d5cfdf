#include "document_generation/generation_instructions.h"

#include "base/utf8.h"

namespace tamrel {
namespace {

CommandError invalid_instructions(std::string message) {
  return CommandError("invalid_generation_instructions", std::move(message));
}

// C0 controls other than tab, line feed and carriage return, DEL, and the C1 controls.
bool has_unsupported_control(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto c = static_cast<unsigned char>(text[index]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
    if (c == 0x7f) return true;
    // U+0080..U+009F are written C2 80..C2 9F.
    if (c == 0xc2 && index + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[index + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
    ++index;
  }
  return false;
}

}  // namespace

Result<std::optional<std::string>> normalize_generation_instructions(std::optional<std::string> text) {
  if (!text) return std::optional<std::string>();
  if (text->size() > kGenerationInstructionsMaxBytes) {
    return std::unexpected(invalid_instructions(
        "Generation instructions must fit within 16 KiB of UTF-8 text. Shorten the instructions before starting; "
        "they have not been truncated."));
  }
  if (has_unsupported_control(*text)) {
    return std::unexpected(invalid_instructions(
        "Generation instructions contain unsupported control characters. Use ordinary text, tabs, and line breaks."));
  }
  std::string lines;
  lines.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (c != '\r') {
      lines.push_back(c);
      continue;
    }
    lines.push_back('\n');
    if (i + 1 < text->size() && (*text)[i + 1] == '\n') ++i;
  }
  const std::string_view trimmed = utf8::trim_white_space(lines);
  if (trimmed.empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::string(trimmed));
}

}  // namespace tamrel
