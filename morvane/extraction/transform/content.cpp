#include "morvane/extraction/transform/content.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "base/utf8.h"
#include "morvane/text/line_endings.h"
#include "morvane/types/content_fold.h"

namespace morvane {

namespace {

constexpr std::uint64_t kMultiplier = 65599;

std::string decimal(std::uint64_t value) {
  std::array<char, 24> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

// Unicode white-space trimming with a fast path for the ASCII bytes that open and close almost
// every line; anything else goes to the full check.
bool is_ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_start(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_ascii_white_space(text[i])) ++i;
  text.remove_prefix(i);
  if (!text.empty() && static_cast<unsigned char>(text.front()) >= 0x80) {
    return tamrel::utf8::trim_start(text);
  }
  return text;
}

std::string_view trim_end(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && is_ascii_white_space(text[n - 1])) --n;
  text = text.substr(0, n);
  if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0x80) {
    return tamrel::utf8::trim_end(text);
  }
  return text;
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A to Z, or from U+00C0 on a character with the Unicode upper-case property.
bool starts_with_upper_case(std::string_view text) {
  std::size_t offset = 0;
  const auto scalar = tamrel::utf8::decode_next(text, offset);
  if (!scalar) return false;
  if (*scalar < 0xC0) return *scalar >= 'A' && *scalar <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(*scalar), UCHAR_UPPERCASE) != 0;
}

// The position of the first "." when it is at byte 1 or 2 with only ASCII digits before it and
// a space after it.
std::optional<std::size_t> digit_marker_dot(std::string_view t) {
  // Only the first three bytes can decide, so a long line is never scanned for its first ".".
  std::size_t dot = 0;
  if (t.size() > 1 && t[1] == '.') {
    dot = 1;
  } else if (t.size() > 2 && t[2] == '.') {
    dot = 2;
  } else {
    return std::nullopt;
  }
  // Digits before it also make this "." the first one.
  for (std::size_t i = 0; i < dot; ++i) {
    if (!is_ascii_digit(t[i])) return std::nullopt;
  }
  if (dot + 1 >= t.size() || t[dot + 1] != ' ') return std::nullopt;
  return dot;
}

// The length of the bullet mark ("*", "-" or "•") that starts `t`, or 0.
std::size_t bullet_mark_length(std::string_view t) {
  if (t.empty()) return 0;
  if (t[0] == '*' || t[0] == '-') return 1;
  if (t.size() >= 3 && t[0] == '\xE2' && t[1] == '\x80' && t[2] == '\xA2') return 3;
  return 0;
}

// A bullet mark alone, or followed by a space.
bool is_bullet(std::string_view t) {
  const std::size_t mark = bullet_mark_length(t);
  return mark != 0 && (t.size() == mark || t[mark] == ' ');
}

bool is_list_like(std::string_view line) {
  const std::string_view t = trim_start(line);
  const std::size_t mark = bullet_mark_length(t);
  return digit_marker_dot(t).has_value() || (mark != 0 && t.size() > mark && t[mark] == ' ');
}

enum class ListType : std::uint8_t { Bullet, Numbered, Lettered, Indented };

std::string_view list_type_name(ListType type) {
  static constexpr std::array<std::string_view, 4> kNames = {"Bullet", "Numbered", "Lettered",
                                                             "Indented"};
  return kNames[static_cast<std::size_t>(type)];
}

// Finds the paragraph block of a line in the raw text (the "\n\n" positions are those of the
// raw text, CR LF pairs not normalised) and counts each block's list-like lines once. Lines are
// asked about in text order, so every block is searched for and counted at most once and the
// searches of different blocks cover different stretches of text: the work stays linear.
class ParagraphBlocks {
 public:
  explicit ParagraphBlocks(std::string_view text) : text_(text) {}

  // The number of list-like lines in the block holding the line that starts at `line_start`.
  std::size_t list_like_lines(std::size_t line_start) {
    if (!cached_ || line_start < block_start_ || line_start > block_end_) find_block(line_start);
    return list_like_;
  }

 private:
  void find_block(std::size_t line_start) {
    // The last "\n\n" lying wholly before the line, and the first at or after its start.
    const std::size_t before =
        line_start >= 2 ? text_.rfind("\n\n", line_start - 2) : std::string_view::npos;
    block_start_ = before == std::string_view::npos ? 0 : before + 2;
    const std::size_t after = text_.find("\n\n", line_start);
    block_end_ = after == std::string_view::npos ? text_.size() : after;
    cached_ = true;
    list_like_ = 0;
    std::size_t from = block_start_;
    while (from <= block_end_) {
      std::size_t end = text_.find('\n', from);
      if (end == std::string_view::npos || end > block_end_) end = block_end_;
      if (is_list_like(text_.substr(from, end - from))) ++list_like_;
      from = end + 1;
    }
  }

  std::string_view text_;
  bool cached_ = false;
  std::size_t block_start_ = 0;
  std::size_t block_end_ = 0;
  std::size_t list_like_ = 0;
};

// The facts of a list item, built in place: made once per list line, so it avoids the copies of
// an initializer list.
AttributeMap list_item_facts(std::size_t indent_level, ListType type) {
  std::vector<AttributeMap::value_type> facts;
  facts.reserve(2);
  facts.emplace_back("indent_level", decimal(indent_level));
  facts.emplace_back("list_type", list_type_name(type));
  return AttributeMap(std::move(facts));
}

std::optional<ListType> classify_line(std::string_view line, std::size_t line_start,
                                      ParagraphBlocks& blocks) {
  const std::string_view t = trim_start(line);
  const std::size_t removed = line.size() - t.size();
  if (is_bullet(t)) return ListType::Bullet;
  if (const auto dot = digit_marker_dot(t)) {
    const std::string_view rest = t.substr(*dot + 2);
    // A capitalised word after the number reads as a numbered heading, unless another list-like
    // line shares the paragraph block (this line is list-like itself, so look for two).
    if (rest.empty() || !starts_with_upper_case(rest) || blocks.list_like_lines(line_start) >= 2) {
      return ListType::Numbered;
    }
  }
  // A letter is never ".", so a "." at byte 1 is the first one.
  if (t.size() > 2 && t[1] == '.' &&
      ((t[0] >= 'a' && t[0] <= 'z') || (t[0] >= 'A' && t[0] <= 'Z')) && t[2] == ' ') {
    return ListType::Lettered;
  }
  if (removed >= 4 && !t.empty()) return ListType::Indented;
  return std::nullopt;
}

void push_narrative(ElementSink& sink, std::string_view block,
                    std::optional<std::uint32_t> page, const std::optional<std::string>& title) {
  append_element(sink, ElementType::NarrativeText, std::string(block), page, title);
}

// A single-line block: an ATX heading, an image placeholder or a numbered heading; otherwise
// narrative text.
void classify_single_line_block(ElementSink& sink, std::string_view block,
                                std::optional<std::uint32_t> page,
                                const std::optional<std::string>& title) {
  const std::size_t hashes = std::min(block.find_first_not_of('#'), block.size());
  if (hashes >= 1 && hashes <= 6 && hashes < block.size() &&
      (block[hashes] == ' ' || block[hashes] == '\t')) {
    append_element(sink, hashes == 1 ? ElementType::Title : ElementType::Heading,
                   std::string(trim(block.substr(hashes))), page, title,
                   std::nullopt, AttributeMap{{"heading_level", decimal(hashes)}});
    return;
  }
  constexpr std::string_view kImagePrefix = "[Image: ";
  if (block.size() > kImagePrefix.size() && block.starts_with(kImagePrefix) &&
      block.ends_with(']')) {
    const std::string_view description =
        block.substr(kImagePrefix.size(), block.size() - kImagePrefix.size() - 1);
    append_element(sink, ElementType::Image, std::string(block), page, title, std::nullopt,
                   AttributeMap{{"image_description", std::string(description)}});
    return;
  }
  if (const auto dot = digit_marker_dot(block)) {
    const std::string_view rest = block.substr(*dot + 2);
    if (!rest.empty() && starts_with_upper_case(rest)) {
      append_element(sink, ElementType::Heading, std::string(block), page, title, std::nullopt,
                     AttributeMap{{"heading_level", "1"}});
      return;
    }
  }
  push_narrative(sink, block, page, title);
}

// Calls `visit` with each trimmed, non-empty block of `text` split at every "\n\n".
template <class Visit>
void for_each_block(std::string_view text, Visit&& visit) {
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t at = text.find("\n\n", from);
    if (at == std::string_view::npos) at = text.size();
    const std::string_view block = trim(text.substr(from, at - from));
    if (!block.empty()) visit(block);
    from = at + 2;
  }
}

}  // namespace

ElementId generate_element_id(ElementType type, std::string_view text,
                              std::optional<std::uint32_t> page) {
  static const auto kTypeFolds = [] {
    std::array<std::uint64_t, 12> folds{};
    for (std::size_t i = 0; i < folds.size(); ++i) {
      folds[i] = content_fold(element_type_display_name(static_cast<ElementType>(i))) * kMultiplier;
    }
    return folds;
  }();
  const std::uint64_t a = kTypeFolds[static_cast<std::size_t>(type)];
  const std::uint64_t b = content_fold(text);
  std::array<char, 16> digits{'1'};
  const char* digits_end = digits.data() + 1;
  if (page) digits_end = std::to_chars(digits.data(), digits.data() + digits.size(), *page).ptr;
  const std::uint64_t c = content_fold(std::string_view(digits.data(), digits_end));
  const std::uint64_t id = (a + b) * kMultiplier + c;
  std::array<char, 24> buffer{'e', 'l', 'e', 'm', '-'};
  const auto end = std::to_chars(buffer.data() + 5, buffer.data() + buffer.size(), id, 16).ptr;
  return ElementId(std::string_view(buffer.data(), end));
}

void append_element(ElementSink& sink, ElementType type, std::string text,
                    std::optional<std::uint32_t> page, const std::optional<std::string>& title,
                    std::optional<BoundingBox> coordinates, AttributeMap additional) {
  Element element{generate_element_id(type, text, page), type, std::move(text),
                  ElementMetadata{page, title, coordinates, sink.count(), std::move(additional)}};
  sink.push(std::move(element));
}

void append_element(std::vector<Element>& list, ElementType type, std::string text,
                    std::optional<std::uint32_t> page, const std::optional<std::string>& title,
                    std::optional<BoundingBox> coordinates, AttributeMap additional) {
  ElementListSink sink(list);
  append_element(sink, type, std::move(text), page, title, coordinates, std::move(additional));
}

void elements_from_text(std::vector<Element>& list, std::string_view text,
                        std::optional<std::uint32_t> page,
                        const std::optional<std::string>& title) {
  ElementListSink sink(list);
  elements_from_text(sink, text, page, title);
}

void elements_from_blocks(std::vector<Element>& list, std::string_view text,
                          std::optional<std::uint32_t> page,
                          const std::optional<std::string>& title) {
  ElementListSink sink(list);
  elements_from_blocks(sink, text, page, title);
}

void emit_narrative_blocks(std::vector<Element>& list, std::string_view text,
                           std::optional<std::uint32_t> page,
                           const std::optional<std::string>& title) {
  ElementListSink sink(list);
  emit_narrative_blocks(sink, text, page, title);
}

void emit_narrative_blocks(ElementSink& sink, std::string_view text,
                           std::optional<std::uint32_t> page,
                           const std::optional<std::string>& title) {
  const NormalizedText normalized = normalize_line_endings(text);
  for_each_block(normalized.text(),
                 [&](std::string_view block) { push_narrative(sink, block, page, title); });
}

void elements_from_blocks(ElementSink& sink, std::string_view text,
                          std::optional<std::uint32_t> page,
                          const std::optional<std::string>& title) {
  if (text.empty()) return;
  const NormalizedText normalized = normalize_line_endings(text);
  for_each_block(normalized.text(), [&](std::string_view block) {
    if (block.find('\n') != std::string_view::npos) {
      push_narrative(sink, block, page, title);
    } else {
      classify_single_line_block(sink, block, page, title);
    }
  });
}

void elements_from_text(ElementSink& sink, std::string_view text,
                        std::optional<std::uint32_t> page,
                        const std::optional<std::string>& title) {
  ParagraphBlocks blocks(text);
  std::size_t cursor = 0;
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    std::size_t newline = text.find('\n', line_start);
    const bool terminated = newline != std::string_view::npos;
    if (!terminated) newline = text.size();
    std::size_t line_end = newline;
    if (terminated && line_end > line_start && text[line_end - 1] == '\r') --line_end;
    const std::string_view line = text.substr(line_start, line_end - line_start);

    if (const auto type = classify_line(line, line_start, blocks)) {
      const std::size_t indent = line.size() - trim_start(line).size();
      elements_from_blocks(sink,
                           trim(text.substr(cursor, line_start - cursor)),
                           page, title);
      append_element(sink, ElementType::ListItem,
                     std::string(trim(line)), page, title, std::nullopt,
                     list_item_facts(indent / 2, *type));
      cursor = line_end;
    }
    line_start = newline + 1;
  }
  elements_from_blocks(sink, trim(text.substr(std::min(cursor, text.size()))),
                       page, title);
}

}  // namespace morvane
