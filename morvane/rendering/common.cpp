#include "morvane/rendering/common.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "base/utf8.h"

namespace morvane {

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// An annotation's range narrowed to character boundaries inside `text`.
std::pair<std::size_t, std::size_t> clamp_to_characters(std::string_view text,
                                                        const TextAnnotation& annotation) {
  std::size_t start = std::min<std::size_t>(annotation.start, text.size());
  while (start < text.size() && is_continuation_byte(text[start])) ++start;
  std::size_t end = std::min<std::size_t>(annotation.end, text.size());
  while (end > 0 && end < text.size() && is_continuation_byte(text[end])) --end;
  return {start, end};
}

// Walks the annotations in (start, end) order and hands `plain` the unannotated segments and
// `marked` each annotation that gets markup, with its narrowed range. Overlapping, nested and
// empty annotations get none; their text stays in the plain segments.
template <class Plain, class Marked>
void walk_annotations(std::string_view text, const std::vector<TextAnnotation>& annotations,
                      Plain&& plain, Marked&& marked) {
  std::vector<const TextAnnotation*> ordered;
  ordered.reserve(annotations.size());
  for (const auto& annotation : annotations) ordered.push_back(&annotation);
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
    return std::pair(a->start, a->end) < std::pair(b->start, b->end);
  });
  std::size_t cursor = 0;
  for (const auto* annotation : ordered) {
    const auto [start, end] = clamp_to_characters(text, *annotation);
    if (start < cursor || start >= end) continue;
    plain(text.substr(cursor, start - cursor));
    marked(*annotation, text.substr(start, end - start));
    cursor = end;
  }
  plain(text.substr(cursor));
}

void append_html_element(std::string& out, std::string_view tag, std::string_view content) {
  out.append("<").append(tag).append(">").append(content).append("</").append(tag).append(">");
}

void append_escaped_html(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view replacement;
    switch (text[i]) {
      case '"': replacement = "&quot;"; break;
      case '&': replacement = "&amp;"; break;
      case '\'': replacement = "&#x27;"; break;
      case '/': replacement = "&#x2f;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      default: continue;
    }
    out.append(text.substr(run, i - run)).append(replacement);
    run = i + 1;
  }
  out.append(text.substr(run));
}

void append_inline_normalised(std::string& out, std::string_view text) {
  bool in_run = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      if (!in_run) out.push_back(' ');
      in_run = true;
    } else if (static_cast<unsigned char>(c) < 32 && c != '\t') {
      continue;  // dropped, and the run goes on
    } else {
      out.push_back(c);
      in_run = false;
    }
  }
}

std::optional<std::string_view> attribute(const InternalElement& element, std::string_view key) {
  if (!element.attributes) return std::nullopt;
  const auto found = element.attributes->find(key);
  if (found == element.attributes->end()) return std::nullopt;
  return std::string_view(found->second);
}

}  // namespace

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_html(out, text);
  return out;
}

std::string render_annotated_html(std::string_view text,
                                  const std::vector<TextAnnotation>& annotations,
                                  std::string_view class_prefix) {
  if (annotations.empty()) return escape_html(text);
  std::string out;
  out.reserve(text.size() + 64);
  walk_annotations(
      text, annotations, [&](std::string_view segment) { append_escaped_html(out, segment); },
      [&](const TextAnnotation& annotation, std::string_view segment) {
        const std::string inner = escape_html(segment);
        if (std::holds_alternative<annotation::Bold>(annotation.kind)) {
          append_html_element(out, "strong", inner);
        } else if (std::holds_alternative<annotation::Italic>(annotation.kind)) {
          append_html_element(out, "em", inner);
        } else if (std::holds_alternative<annotation::Strikethrough>(annotation.kind)) {
          append_html_element(out, "del", inner);
        } else if (const auto* link = std::get_if<annotation::Link>(&annotation.kind)) {
          out.append("<a class=\"").append(class_prefix).append("link\" href=\"");
          append_escaped_html(out, link->url);
          out.append("\">").append(inner).append("</a>");
        } else {
          out.append(inner);
        }
      });
  return out;
}

std::string normalize_inline_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_inline_normalised(out, text);
  return out;
}

std::string render_annotated_djot(std::string_view text,
                                  const std::vector<TextAnnotation>& annotations) {
  if (annotations.empty()) return normalize_inline_text(text);
  std::string out;
  out.reserve(text.size() + 64);
  walk_annotations(
      text, annotations, [&](std::string_view segment) { append_inline_normalised(out, segment); },
      [&](const TextAnnotation& annotation, std::string_view segment) {
        const auto wrap = [&](std::string_view before, std::string_view after) {
          out.append(before);
          append_inline_normalised(out, segment);
          out.append(after);
        };
        std::visit(
            [&](const auto& kind) {
              using T = std::decay_t<decltype(kind)>;
              if constexpr (std::is_same_v<T, annotation::Bold>) {
                wrap("*", "*");
              } else if constexpr (std::is_same_v<T, annotation::Italic>) {
                wrap("_", "_");
              } else if constexpr (std::is_same_v<T, annotation::Underline>) {
                wrap("[", "]{.underline}");
              } else if constexpr (std::is_same_v<T, annotation::Strikethrough>) {
                wrap("{-", "-}");
              } else if constexpr (std::is_same_v<T, annotation::Code>) {
                out.append("`").append(segment).append("`");
              } else if constexpr (std::is_same_v<T, annotation::Subscript>) {
                wrap("~", "~");
              } else if constexpr (std::is_same_v<T, annotation::Superscript>) {
                wrap("^", "^");
              } else if constexpr (std::is_same_v<T, annotation::Link>) {
                std::string after = "](" + kind.url;
                if (kind.title) after.append(" \"").append(*kind.title).append("\"");
                after.push_back(')');
                wrap("[", after);
              } else if constexpr (std::is_same_v<T, annotation::Highlight>) {
                wrap("{=", "=}");
              } else {
                wrap("", "");
              }
            },
            annotation.kind);
      });
  return out;
}

std::optional<MetadataEntry> split_metadata_line(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view key = tamrel::utf8::trim_white_space(line.substr(0, colon));
  if (key.empty()) return std::nullopt;
  return MetadataEntry{std::string(key),
                       std::string(tamrel::utf8::trim_white_space(line.substr(colon + 1)))};
}

std::vector<MetadataEntry> parse_metadata_entries(std::string_view text) {
  std::vector<MetadataEntry> entries;
  for_each_line(text, [&](std::string_view line) {
    if (auto entry = split_metadata_line(line)) entries.push_back(std::move(*entry));
  });
  return entries;
}

FootnoteNumbering number_footnotes(const InternalDocument& document) {
  const auto& elements = document.elements;
  std::unordered_map<std::string_view, std::string_view> definition_text;
  for (const auto& element : elements) {
    if (element.kind.code == InternalElementKind::FootnoteDefinition && element.label) {
      definition_text.insert_or_assign(*element.label, element.text);
    }
  }

  std::unordered_map<std::uint32_t, std::string_view> ref_label;
  for (const auto& relationship : document.relationships) {
    if (relationship.kind != RelationshipKind::FootnoteReference) continue;
    std::string_view label;
    if (const auto* key = std::get_if<std::string>(&relationship.target)) {
      label = *key;
    } else {
      const std::uint32_t target = std::get<std::uint32_t>(relationship.target);
      if (target >= elements.size() || !elements[target].label) continue;
      label = *elements[target].label;
    }
    ref_label.insert_or_assign(relationship.source, label);
  }
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& element = elements[i];
    if (element.kind.code != InternalElementKind::FootnoteRef) continue;
    const auto index = static_cast<std::uint32_t>(i);
    if (ref_label.contains(index)) continue;
    if (element.label) {
      ref_label.emplace(index, *element.label);
    } else if (!element.text.empty()) {
      ref_label.emplace(index, element.text);
    }
  }

  FootnoteNumbering numbering;
  std::unordered_map<std::string_view, std::uint32_t> label_number;
  std::uint32_t next = 1;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].kind.code != InternalElementKind::FootnoteRef) continue;
    const auto index = static_cast<std::uint32_t>(i);
    const auto label = ref_label.find(index);
    if (label == ref_label.end()) continue;
    auto [entry, inserted] = label_number.try_emplace(label->second, next);
    if (inserted) {
      const auto definition = definition_text.find(label->second);
      numbering.definitions.emplace_back(
          definition == definition_text.end() ? std::string() : std::string(definition->second),
          next);
      ++next;
    }
    numbering.ref_numbers.emplace(index, entry->second);
  }
  for (const auto& element : elements) {
    if (element.kind.code != InternalElementKind::FootnoteDefinition || !element.label) continue;
    if (label_number.try_emplace(*element.label, next).second) {
      numbering.definitions.emplace_back(element.text, next);
      ++next;
    }
  }
  return numbering;
}

std::optional<std::string_view> element_list_marker(const InternalElement& element) {
  return attribute(element, "list_marker");
}

std::optional<std::string_view> element_language(const InternalElement& element) {
  return attribute(element, "language");
}

std::optional<std::string_view> element_title(const InternalElement& element) {
  return attribute(element, "title");
}

std::string_view admonition_kind(const InternalElement& element) {
  return attribute(element, "kind").value_or("note");
}

bool image_ocr_render_allowed(const InternalElement& element) {
  return !attribute(element, kSuppressImageOcrRenderKey).has_value();
}

void write_quoted_lines(std::string& out, std::string_view text, std::size_t depth) {
  if (depth == 0) {
    out.append(text);
    return;
  }
  std::string prefix;
  prefix.reserve(2 * depth);
  for (std::size_t i = 0; i < depth; ++i) prefix.append("> ");
  for_each_line(text, [&](std::string_view line) {
    out.append(prefix).append(line).push_back('\n');
  });
}

std::string finish_with_newline(std::string_view rendering) {
  const std::string_view kept = tamrel::utf8::trim_end(rendering);
  if (kept.empty()) return {};
  std::string out;
  out.reserve(kept.size() + 1);
  out.append(kept).push_back('\n');
  return out;
}

std::string write_plain_table_rows(const TableRows& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out.push_back(' ');
      out.append(row[i]);
    }
    out.push_back('\n');
  }
  return out;
}

void check_postprocessor_rewrite(ExtractedDocument& result,
                                 const std::optional<RenderingSnapshot>& snapshot) {
  if (!snapshot) return;
  if (result.content == snapshot->plain_text) return;
  if (!result.formatted_content || *result.formatted_content != snapshot->rendering) return;
  result.formatted_content.reset();
  push_processing_warning_once(
      result.processing_warnings,
      ProcessingWarning{
          "output_format",
          "Post-processing rewrote the document text after the requested output format had "
          "already been rendered, so the rendering was discarded and the post-processed plain "
          "text is returned instead. Rendering it in the requested format would have undone the "
          "post-processors' changes"});
}

}  // namespace morvane
