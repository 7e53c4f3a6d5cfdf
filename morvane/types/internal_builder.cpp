#include "morvane/types/internal_builder.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/core/log/log.h"
#include "morvane/text/markdown_table.h"

namespace morvane {

namespace {

constexpr std::string_view kLogTarget = "morvane::types::internal_builder";

bool is_slug_character(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  }
  const auto scalar = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(scalar);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The full (possibly multi-character) lower-case mapping of one character, without context.
void append_full_lower_case(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    return;
  }
  UChar source[2];
  int32_t source_length = 0;
  UBool error = false;
  U16_APPEND(source, source_length, 2, static_cast<UChar32>(c), error);
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToLower(lowered, 8, source, source_length, "", &status);
  if (error || U_FAILURE(status) || length > 8) {
    tamrel::utf8::append_scalar(out, c);
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 scalar = 0;
    U16_NEXT(lowered, i, length, scalar);
    tamrel::utf8::append_scalar(out, static_cast<char32_t>(scalar));
  }
}

// The display formulas of one table: "$$...$$" spans in cells that are not copies of their left
// or upper neighbour (merged cells the extractor expanded).
void scan_table_formulas(const TableRows& rows, std::optional<std::uint32_t> page,
                         std::vector<Formula>& out) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string& cell = row[c];
      if (c > 0 && cell == row[c - 1]) continue;
      if (r > 0 && rows[r - 1].size() > c && cell == rows[r - 1][c]) continue;
      std::size_t from = 0;
      while (true) {
        const std::size_t open = cell.find("$$", from);
        if (open == std::string::npos) break;
        const std::size_t close = cell.find("$$", open + 2);
        if (close == std::string::npos) break;
        const std::string_view candidate = tamrel::utf8::trim_white_space(
            std::string_view(cell).substr(open + 2, close - open - 2));
        if (!candidate.empty()) out.push_back(Formula{std::string(candidate), std::nullopt, page});
        from = close + 2;
      }
    }
  }
}

}  // namespace

std::string heading_slug(std::string_view text) {
  std::string slug;
  slug.reserve(text.size());
  bool after_separator = true;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto scalar = tamrel::utf8::decode_next(text, offset);
    if (scalar && is_slug_character(*scalar)) {
      append_full_lower_case(slug, *scalar);
      after_separator = false;
    } else {
      if (!after_separator) slug.push_back('-');
      after_separator = true;
    }
  }
  if (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug;
}

AttributeMap attribute_map_with(std::string_view key, std::string_view value) {
  AttributeMap map;
  map.emplace(std::string(key), std::string(value));
  return map;
}

TextAnnotation make_link_annotation(std::uint32_t start, std::uint32_t end, std::string url,
                                    std::optional<std::string> title) {
  return TextAnnotation{start, end, annotation::Link{std::move(url), std::move(title)}};
}

std::string table_markdown(const TableRows& rows) {
  std::string out;
  write_markdown_table(out, rows);
  return out;
}

InternalElement standalone_internal_element(ElementKind kind, std::string text,
                                            std::uint16_t depth) {
  InternalElement element;
  element.id = internal_element_id(kind.name(), text, std::nullopt, 0);
  element.kind = kind;
  element.text = std::move(text);
  element.depth = depth;
  return element;
}

InternalDocumentBuilder::InternalDocumentBuilder(std::string_view source_format)
    : document_(internal_document_new(source_format)) {}

InternalElement InternalDocumentBuilder::new_internal_element(ElementKind kind, std::string text,
                                                              std::uint16_t depth,
                                                              std::optional<std::uint32_t> page,
                                                              std::optional<BoundingBox> bbox,
                                                              std::optional<std::string> label) {
  const std::uint32_t position = counter_++;
  InternalElement element;
  element.id = internal_element_id(kind.name(), text, page, position);
  element.kind = kind;
  element.text = std::move(text);
  element.depth = depth;
  element.page = page;
  element.bbox = bbox;
  element.label = std::move(label);
  return element;
}

std::uint32_t InternalDocumentBuilder::append(InternalElement element) {
  document_.elements.push_back(std::move(element));
  return static_cast<std::uint32_t>(document_.elements.size() - 1);
}

std::uint32_t InternalDocumentBuilder::push_element(ElementKind kind, std::string text,
                                                    std::optional<std::uint32_t> page,
                                                    std::optional<BoundingBox> bbox,
                                                    std::vector<TextAnnotation> annotations,
                                                    std::optional<AttributeMap> attributes,
                                                    std::optional<std::string> label) {
  InternalElement element =
      new_internal_element(kind, std::move(text), depth_, page, bbox, std::move(label));
  element.annotations = std::move(annotations);
  element.attributes = std::move(attributes);
  return append(std::move(element));
}

std::uint32_t InternalDocumentBuilder::push_heading(std::uint8_t level, std::string text,
                                                    std::optional<std::uint32_t> page,
                                                    std::optional<BoundingBox> bbox) {
  const auto depth = std::max<std::uint16_t>(depth_, level == 0 ? 0 : level - 1);
  std::string slug = heading_slug(text);
  return append(new_internal_element(ElementKind::heading(level), std::move(text), depth, page,
                                     bbox, std::move(slug)));
}

std::uint32_t InternalDocumentBuilder::push_table(TableRows rows,
                                                  std::optional<std::uint32_t> page,
                                                  std::optional<BoundingBox> bbox) {
  scan_table_formulas(rows, page, document_.table_formulas);
  Table table;
  table.markdown = table_markdown(rows);
  table.cells = std::move(rows);
  table.page_number = page.value_or(0);
  table.bounding_box = bbox;
  document_.tables.push_back(std::move(table));
  const auto table_index = static_cast<std::uint32_t>(document_.tables.size() - 1);
  return push_element(ElementKind::table(table_index), {}, page, bbox, {}, std::nullopt,
                      std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_image(std::optional<std::string> description,
                                                  ExtractedImage image,
                                                  std::optional<std::uint32_t> page,
                                                  std::optional<BoundingBox> bbox) {
  document_.images.push_back(std::move(image));
  const auto image_index = static_cast<std::uint32_t>(document_.images.size() - 1);
  return push_element(ElementKind::image(image_index), description.value_or(std::string()), page,
                      bbox, {}, std::nullopt, std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_slide(std::uint32_t number,
                                                  std::optional<std::string> title,
                                                  std::optional<std::uint32_t> page) {
  std::optional<AttributeMap> attributes;
  if (title) attributes = attribute_map_with("title", *title);
  return push_element(ElementKind::slide(number), title.value_or(std::string()), page,
                      std::nullopt, {}, std::move(attributes), std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_formula(std::string text,
                                                    std::optional<std::uint32_t> page,
                                                    std::optional<BoundingBox> bbox) {
  return push_element(ElementKind::of(InternalElementKind::Formula), std::move(text), page, bbox,
                      {}, std::nullopt, std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_code(std::string text,
                                                 std::optional<std::string> language,
                                                 std::optional<std::uint32_t> page,
                                                 std::optional<BoundingBox> bbox) {
  std::optional<AttributeMap> attributes;
  if (language) attributes = attribute_map_with("language", *language);
  return push_element(ElementKind::of(InternalElementKind::Code), std::move(text), page, bbox, {},
                      std::move(attributes), std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_code_block(std::string text,
                                                       std::optional<std::string> language) {
  return push_code(std::move(text), std::move(language), std::nullopt, std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_raw_block(std::string_view format, std::string content,
                                                      std::optional<std::uint32_t> page) {
  return push_element(ElementKind::of(InternalElementKind::RawBlock), std::move(content), page,
                      std::nullopt, {}, attribute_map_with("format", format), std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_admonition(std::string_view kind,
                                                       std::optional<std::string> title,
                                                       std::optional<std::uint32_t> page) {
  AttributeMap attributes = attribute_map_with("kind", kind);
  if (title) attributes.insert_or_assign("title", *title);
  std::string text = title ? std::move(*title) : std::string(kind);
  return push_element(ElementKind::of(InternalElementKind::Admonition), std::move(text), page,
                      std::nullopt, {}, std::move(attributes), std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_metadata_block(
    const std::vector<std::pair<std::string, std::string>>& entries,
    std::optional<std::uint32_t> page) {
  AttributeMap attributes(entries);
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [key, value] = entries[i];
    if (i > 0) text.push_back('\n');
    text.append(key).append(": ").append(value);
  }
  return push_element(ElementKind::of(InternalElementKind::MetadataBlock), std::move(text), page,
                      std::nullopt, {}, std::move(attributes), std::nullopt);
}

std::uint32_t InternalDocumentBuilder::push_reference(InternalElementKind kind, std::string text,
                                                      std::string label,
                                                      std::optional<std::uint32_t> page) {
  const std::uint32_t index =
      push_element(ElementKind::of(kind), std::move(text), page, std::nullopt, {}, std::nullopt,
                   label);
  // Comment references share the footnote relationship kind.
  push_relationship(index, std::move(label), RelationshipKind::FootnoteReference);
  return index;
}

std::uint32_t InternalDocumentBuilder::push_footnote_ref(std::string text, std::string label,
                                                         std::optional<std::uint32_t> page) {
  return push_reference(InternalElementKind::FootnoteRef, std::move(text), std::move(label), page);
}

std::uint32_t InternalDocumentBuilder::push_comment_ref(std::string text, std::string label,
                                                        std::optional<std::uint32_t> page) {
  return push_reference(InternalElementKind::CommentRef, std::move(text), std::move(label), page);
}

std::uint32_t InternalDocumentBuilder::push_footnote_definition(std::string text,
                                                                std::string label,
                                                                std::optional<std::uint32_t> page) {
  return push_element(ElementKind::of(InternalElementKind::FootnoteDefinition), std::move(text),
                      page, std::nullopt, {}, std::nullopt, std::move(label));
}

std::uint32_t InternalDocumentBuilder::push_page_break() {
  return append(new_internal_element(ElementKind::of(InternalElementKind::PageBreak), {}, 0,
                                     std::nullopt, std::nullopt, std::nullopt));
}

std::uint32_t InternalDocumentBuilder::push_marker(ElementKind kind) {
  return push_element(kind, {}, std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt);
}

void InternalDocumentBuilder::raise_depth() {
  if (depth_ < std::numeric_limits<std::uint16_t>::max()) ++depth_;
}

void InternalDocumentBuilder::lower_depth() {
  if (depth_ > 0) --depth_;
}

std::uint32_t InternalDocumentBuilder::push_list_start(bool ordered) {
  const std::uint32_t index = push_marker(ElementKind::list_start(ordered));
  raise_depth();
  return index;
}

std::uint32_t InternalDocumentBuilder::push_list_end() {
  lower_depth();
  return push_marker(ElementKind::of(InternalElementKind::ListEnd));
}

std::uint32_t InternalDocumentBuilder::push_quote_start() {
  const std::uint32_t index = push_marker(ElementKind::of(InternalElementKind::QuoteStart));
  raise_depth();
  return index;
}

std::uint32_t InternalDocumentBuilder::push_quote_end() {
  lower_depth();
  return push_marker(ElementKind::of(InternalElementKind::QuoteEnd));
}

std::uint32_t InternalDocumentBuilder::push_group_start(std::optional<std::string> label) {
  std::optional<AttributeMap> attributes;
  if (label) attributes = attribute_map_with("label", *label);
  const std::uint32_t index =
      push_element(ElementKind::of(InternalElementKind::GroupStart), {}, std::nullopt,
                   std::nullopt, {}, std::move(attributes), std::nullopt);
  raise_depth();
  return index;
}

std::uint32_t InternalDocumentBuilder::push_group_end() {
  lower_depth();
  return push_marker(ElementKind::of(InternalElementKind::GroupEnd));
}

std::uint32_t InternalDocumentBuilder::push_built_element(InternalElement element) {
  ++counter_;
  return append(std::move(element));
}

void InternalDocumentBuilder::push_relationship(std::uint32_t source, RelationshipTarget target,
                                                RelationshipKind kind) {
  document_.relationships.push_back(InternalRelationship{std::move(target), source, kind});
}

void InternalDocumentBuilder::push_processing_warning(ProcessingWarning warning) {
  document_.processing_warnings.push_back(std::move(warning));
}

void InternalDocumentBuilder::push_uri(ExtractedUri uri) {
  morvane::push_uri(document_, std::move(uri));
}

void InternalDocumentBuilder::set_element_annotations(std::uint32_t element,
                                                      std::vector<TextAnnotation> annotations) {
  if (element >= document_.elements.size()) return;
  document_.elements[element].annotations = std::move(annotations);
}

void InternalDocumentBuilder::set_element_label(std::uint32_t element, std::string label) {
  if (element >= document_.elements.size()) return;
  document_.elements[element].label = std::move(label);
}

void InternalDocumentBuilder::append_document(InternalDocument other) {
  const auto table_offset = static_cast<std::uint32_t>(document_.tables.size());
  const auto image_offset = static_cast<std::uint32_t>(document_.images.size());
  const auto element_offset = static_cast<std::uint32_t>(document_.elements.size());

  std::move(other.tables.begin(), other.tables.end(), std::back_inserter(document_.tables));
  std::move(other.images.begin(), other.images.end(), std::back_inserter(document_.images));
  std::move(other.uris.begin(), other.uris.end(), std::back_inserter(document_.uris));
  document_.dropped_uri_count += other.dropped_uri_count;

  document_.elements.reserve(document_.elements.size() + other.elements.size());
  for (auto& element : other.elements) {
    if (element.kind.code == InternalElementKind::Table) {
      element.kind.index += table_offset;
    } else if (element.kind.code == InternalElementKind::Image &&
               element.kind.index != kNoImageIndex) {
      element.kind.index += image_offset;
    }
    document_.elements.push_back(std::move(element));
    ++counter_;
  }
  for (auto& relationship : other.relationships) {
    relationship.source += element_offset;
    if (auto* index = std::get_if<std::uint32_t>(&relationship.target)) *index += element_offset;
    document_.relationships.push_back(std::move(relationship));
  }
}

InternalDocument build_internal_document(InternalDocumentBuilder builder) {
  if (builder.depth_ != 0 && log::enabled(log::Level::Warn)) {
    const std::string message =
        fmt::format("Unclosed containers: depth is {} at build time", builder.depth_);
    log::emit(log::Level::Warn, kLogTarget, message, {log::field("depth", builder.depth_)});
  }
  return std::move(builder.document_);
}

}  // namespace morvane
