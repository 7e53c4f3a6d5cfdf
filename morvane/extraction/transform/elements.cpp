#include "morvane/extraction/transform/elements.h"

#include <array>
#include <charconv>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/extraction/transform/content.h"

namespace morvane {

namespace {

std::string image_text(const ExtractedImage& image) {
  return fmt::format("Image: {} ({}x{})", image.format, image.width.value_or(0),
                     image.height.value_or(0));
}

AttributeMap image_facts(const ExtractedImage& image) {
  AttributeMap facts{{"format", image.format}};
  if (image.width) facts.emplace("width", fmt::format("{}", *image.width));
  if (image.height) facts.emplace("height", fmt::format("{}", *image.height));
  return facts;
}

ElementType element_type_of(const ElementKind& kind) {
  switch (kind.code) {
    case InternalElementKind::Title: return ElementType::Title;
    case InternalElementKind::Heading:
      return kind.heading_level() == 1 ? ElementType::Title : ElementType::Heading;
    case InternalElementKind::ListItem: return ElementType::ListItem;
    case InternalElementKind::Code: return ElementType::CodeBlock;
    case InternalElementKind::Formula: return ElementType::Formula;
    case InternalElementKind::Table: return ElementType::Table;
    case InternalElementKind::Image: return ElementType::Image;
    case InternalElementKind::PageBreak: return ElementType::PageBreak;
    default: return ElementType::NarrativeText;
  }
}

std::optional<BoundingBox> widened(const std::optional<std::array<float, 4>>& box) {
  if (!box) return std::nullopt;
  return BoundingBox{(*box)[0], (*box)[1], (*box)[2], (*box)[3]};
}

}  // namespace

std::string table_to_text(const Table& table) {
  std::string out;
  for (const auto& row : table.cells) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out.push_back('\t');
      out.append(row[i]);
    }
    out.push_back('\n');
  }
  return std::string(tamrel::utf8::trim_white_space(out));
}

std::string format_font_size(float size) {
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), size, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

void elements_from_internal_document(std::vector<Element>& list, const InternalDocument& document,
                                     const std::optional<std::string>& title) {
  for (const auto& element : document.elements) {
    if (is_container_marker(element.kind.code)) continue;
    const ElementType type = element_type_of(element.kind);
    std::string text;
    const std::uint32_t index = element.kind.index;
    if (type == ElementType::Table && index < document.tables.size()) {
      text = table_to_text(document.tables[index]);
    } else if (type == ElementType::Image && index < document.images.size()) {
      text = image_text(document.images[index]);
    } else {
      text = element.text;
    }
    if (type != ElementType::PageBreak && tamrel::utf8::is_white_space_only(text)) continue;
    append_element(list, type, std::move(text), element.page, title, element.bbox,
                   public_attributes(element).value_or(AttributeMap{}));
  }
}

bool elements_from_page_hierarchy(std::vector<Element>& list, const PageHierarchy& hierarchy,
                                  std::uint32_t page, const std::optional<std::string>& title) {
  bool emitted_narrative = false;
  for (const auto& block : hierarchy.blocks) {
    const std::string& level = block.level;
    const bool heading = level.size() == 2 && level[0] == 'h' && level[1] >= '1' && level[1] <= '6';
    if (heading) {
      append_element(list, level[1] == '1' ? ElementType::Title : ElementType::Heading, block.text,
                     page, title, widened(block.bbox),
                     AttributeMap{{"level", level},
                                  {"font_size", format_font_size(block.font_size)},
                                  {"heading_level", std::string(1, level[1])}});
      continue;
    }
    if (tamrel::utf8::is_white_space_only(block.text)) continue;
    append_element(list, ElementType::NarrativeText, block.text, page, title, widened(block.bbox),
                   AttributeMap{{"font_size", format_font_size(block.font_size)}});
    emitted_narrative = true;
  }
  return emitted_narrative;
}

void push_page_table_elements(std::vector<Element>& list, const PageContent& page_content,
                              const std::optional<std::string>& title) {
  for (const auto& table : page_content.tables) {
    append_element(list, ElementType::Table, table ? table_to_text(*table) : std::string(),
                   page_content.page_number, title);
  }
}

void push_page_image_elements(std::vector<Element>& list, const PageContent& page_content,
                              const std::vector<ExtractedImage>& images,
                              const std::optional<std::string>& title) {
  for (const std::uint32_t index : page_content.image_indices) {
    if (index >= images.size()) continue;
    AttributeMap facts = image_facts(images[index]);
    facts.emplace("image_index", fmt::format("{}", index));
    append_element(list, ElementType::Image, image_text(images[index]), page_content.page_number,
                   title, std::nullopt, std::move(facts));
  }
}

void push_page_break_element(std::vector<Element>& list, std::uint32_t page,
                             const std::optional<std::string>& title) {
  append_element(list, ElementType::PageBreak,
                 fmt::format("--- PAGE BREAK (page {} \u2192 {}) ---", page,
                             std::uint64_t{page} + 1),
                 page, title);
}

std::vector<Element> build_element_list(const ExtractedDocument& document) {
  std::vector<Element> list;
  const std::optional<std::string>& title = document.metadata.title;
  if (document.internal_document) {
    elements_from_internal_document(list, *document.internal_document, title);
    return list;
  }
  if (!document.pages) {
    elements_from_text(list, document.content, 1, title);
    for (const auto& table : document.tables) {
      append_element(list, ElementType::Table, table_to_text(table), 1, title);
    }
    if (document.images) {
      for (const auto& image : *document.images) {
        append_element(list, ElementType::Image, image_text(image), image.page_number.value_or(1),
                       title, std::nullopt, image_facts(image));
      }
    }
    return list;
  }
  static const std::vector<ExtractedImage> kNoImages;
  const auto& images = document.images ? *document.images : kNoImages;
  const std::size_t page_count = document.pages->size();
  for (const auto& page : *document.pages) {
    bool narrative_from_hierarchy = false;
    if (page.hierarchy) {
      narrative_from_hierarchy =
          elements_from_page_hierarchy(list, *page.hierarchy, page.page_number, title);
    }
    push_page_table_elements(list, page, title);
    push_page_image_elements(list, page, images, title);
    if (!narrative_from_hierarchy) elements_from_text(list, page.content, page.page_number, title);
    if (page.page_number < page_count) push_page_break_element(list, page.page_number, title);
  }
  return list;
}

}  // namespace morvane
