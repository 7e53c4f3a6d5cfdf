#include "morvane/rendering/plain.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/rendering/common.h"

namespace morvane {

namespace {

void append_blank_line(std::string& out) { out.append("\n\n"); }

void append_indent(std::string& out, std::uint16_t depth) { out.append(2 * std::size_t{depth}, ' '); }

// Text, then a line feed unless it already ends with one, then one more.
void append_block_with_trailing_line(std::string& out, std::string_view text) {
  out.append(text);
  if (!text.ends_with('\n')) out.push_back('\n');
  out.push_back('\n');
}

void append_text_block(std::string& out, std::string_view text) {
  out.append(text);
  append_blank_line(out);
}

void append_heading_attributes(std::string& out, const InternalElement& element) {
  if (!element.attributes) return;
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  for (const auto& [key, value] : *element.attributes) {
    if (key.starts_with("xmlns") || value.empty()) continue;
    pairs.emplace_back(key, value);
  }
  if (pairs.empty()) return;
  std::sort(pairs.begin(), pairs.end());
  out.append(" (");
  const auto formatted = format_attribute_pairs(pairs);
  for (std::size_t i = 0; i < formatted.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(formatted[i]);
  }
  out.push_back(')');
}

void append_metadata_block(std::string& out, std::string_view text) {
  const auto entries = parse_metadata_entries(text);
  if (!entries.empty()) {
    for (const auto& [key, value] : entries) out.append(key).append(": ").append(value).push_back('\n');
    out.push_back('\n');
    return;
  }
  if (!text.empty()) append_block_with_trailing_line(out, text);
}

void append_table(std::string& out, const InternalDocument& document,
                  const InternalElement& element) {
  const std::uint32_t index = element.kind.index;
  if (index >= document.tables.size()) return;
  const Table& table = document.tables[index];
  std::string rows;
  std::string_view text = element.text;
  if (text.empty()) {
    if (!table.cells.empty()) {
      rows = write_plain_table_rows(table.cells);
      text = rows;
    } else {
      text = table.markdown;
    }
  }
  if (tamrel::utf8::is_white_space_only(text)) return;
  out.append(text).push_back('\n');
}

void append_image(std::string& out, const InternalDocument& document,
                  const InternalElement& element) {
  const std::uint32_t index = element.kind.index;
  if (index >= document.images.size()) return;
  const ExtractedImage& image = document.images[index];
  if (image.description && !image.description->empty()) {
    out.append("[Image: ").append(*image.description).push_back(']');
    append_blank_line(out);
  }
  if (!image_ocr_render_allowed(element)) return;
  if (image.ocr_result && !image.ocr_result->content.empty()) {
    append_text_block(out, image.ocr_result->content);
  }
}

void append_definitions(std::string& out, const InternalDocument& document,
                        InternalElementKind kind) {
  bool any = false;
  for (const auto& element : document.elements) {
    if (element.kind.code != kind || element.content_layer != ContentLayer::Footnote) continue;
    if (!any) out.push_back('\n');
    any = true;
    append_text_block(out, element.text);
  }
}

void append_annotation_list(std::string& out, const InternalDocument& document) {
  if (!document.annotations || document.annotations->empty()) return;
  std::string block = "Annotations:\n";
  for (const auto& annotation : *document.annotations) {
    block.append(pdf_annotation_display_name(annotation.annotation_type))
        .append(fmt::format(" (page {})", annotation.page_number));
    if (annotation.author && !annotation.author->empty()) block.append(" by ").append(*annotation.author);
    const std::optional<std::string>& note =
        annotation.marked_text ? annotation.marked_text : annotation.content;
    if (note && !note->empty()) block.append(": ").append(*note);
    block.push_back('\n');
  }
  // One blank line between the body and the block, however the body ended.
  out.resize(tamrel::utf8::trim_end(out).size());
  if (!out.empty()) append_blank_line(out);
  out.append(block);
}

}  // namespace

std::vector<std::string> format_attribute_pairs(
    const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  std::vector<std::string> formatted;
  formatted.reserve(pairs.size());
  for (const auto& [key, value] : pairs) {
    formatted.push_back(std::string(key).append(": ").append(value));
  }
  return formatted;
}

std::string render_plain_text(const InternalDocument& document) {
  // Room for every text with its separators, so that a long document is not copied while growing.
  std::size_t expected = 0;
  for (const auto& element : document.elements) expected += element.text.size() + element.depth * 2 + 4;
  std::string out;
  out.reserve(expected);
  bool heading_written = false;
  std::uint16_t last_heading_depth = 0;

  for (const auto& element : document.elements) {
    if (element.content_layer != ContentLayer::Body) continue;
    const std::string& text = element.text;
    switch (element.kind.code) {
      case InternalElementKind::Title:
      case InternalElementKind::Citation:
      case InternalElementKind::Slide:
      case InternalElementKind::OcrText:
        if (!text.empty()) append_text_block(out, text);
        break;
      case InternalElementKind::Heading:
        if (text.empty()) break;
        if (heading_written && last_heading_depth <= 1 && last_heading_depth == element.depth &&
            !out.empty() && !out.ends_with("\n\n")) {
          out.push_back('\n');
        }
        heading_written = true;
        last_heading_depth = element.depth;
        append_indent(out, element.depth);
        out.append(text);
        append_heading_attributes(out, element);
        out.push_back('\n');
        break;
      case InternalElementKind::Paragraph:
        if (text.empty()) break;
        append_indent(out, element.depth);
        append_text_block(out, text);
        break;
      case InternalElementKind::ListItem:
        if (const auto marker = element_list_marker(element); marker && !marker->empty()) {
          out.append(*marker).push_back(' ');
        }
        out.append(text).push_back('\n');
        break;
      case InternalElementKind::Code:
      case InternalElementKind::RawBlock:
        append_block_with_trailing_line(out, text);
        break;
      case InternalElementKind::Formula:
      case InternalElementKind::DefinitionDescription:
        append_text_block(out, text);
        break;
      case InternalElementKind::DefinitionTerm:
        out.append(text).append(": ");
        break;
      case InternalElementKind::Admonition: {
        const auto title = element_title(element);
        out.append(title ? *title : admonition_kind(element));
        append_blank_line(out);
        if (!text.empty()) append_text_block(out, text);
        break;
      }
      case InternalElementKind::MetadataBlock:
        append_metadata_block(out, text);
        break;
      case InternalElementKind::Table:
        append_table(out, document, element);
        break;
      case InternalElementKind::Image:
        append_image(out, document, element);
        break;
      case InternalElementKind::PageBreak:
        out.push_back('\n');
        break;
      case InternalElementKind::FootnoteDefinition:
      case InternalElementKind::FootnoteRef:
      case InternalElementKind::CommentDefinition:
      case InternalElementKind::CommentRef:
      case InternalElementKind::ListStart:
      case InternalElementKind::ListEnd:
      case InternalElementKind::QuoteStart:
      case InternalElementKind::QuoteEnd:
      case InternalElementKind::GroupStart:
      case InternalElementKind::GroupEnd:
        break;
    }
  }

  append_definitions(out, document, InternalElementKind::FootnoteDefinition);
  append_definitions(out, document, InternalElementKind::CommentDefinition);
  append_annotation_list(out, document);
  out.resize(tamrel::utf8::trim_end(out).size());
  return out;
}

}  // namespace morvane
