#include "morvane/extraction/derive/structure.h"

#include <array>
#include <optional>

#include "base/utf8.h"
#include "morvane/rendering/common.h"

namespace morvane {

namespace {

std::optional<std::string> attribute_value(const InternalElement& element, std::string_view key) {
  if (!element.attributes) return std::nullopt;
  const auto found = element.attributes->find(key);
  if (found == element.attributes->end()) return std::nullopt;
  return found->second;
}

// Formula texts stay in place for the formula merge; other texts move into their nodes.
std::string take_text(InternalElement& element) {
  if (element.kind.code == InternalElementKind::Formula) return element.text;
  return std::move(element.text);
}

NodeContent content_of(InternalElement& element, const InternalDocument& document) {
  switch (element.kind.code) {
    case InternalElementKind::Title: return node::Title{take_text(element)};
    case InternalElementKind::Paragraph:
    case InternalElementKind::OcrText: return node::Paragraph{take_text(element)};
    case InternalElementKind::ListItem: return node::ListItem{take_text(element)};
    case InternalElementKind::Code:
      return node::Code{take_text(element), attribute_value(element, "language")};
    case InternalElementKind::Formula: return node::Formula{take_text(element)};
    case InternalElementKind::FootnoteDefinition: return node::Footnote{take_text(element)};
    case InternalElementKind::CommentDefinition: return node::Comment{take_text(element)};
    case InternalElementKind::Citation:
      return node::Citation{element.label.value_or(std::string()), take_text(element)};
    case InternalElementKind::Slide: {
      std::optional<std::string> title;
      if (!element.text.empty()) title = take_text(element);
      return node::Slide{element.kind.index, std::move(title)};
    }
    case InternalElementKind::DefinitionTerm: return node::DefinitionItem{take_text(element), {}};
    case InternalElementKind::DefinitionDescription:
      return node::DefinitionItem{{}, take_text(element)};
    case InternalElementKind::Admonition:
      return node::Admonition{attribute_value(element, "kind").value_or("note"),
                              attribute_value(element, "title")};
    case InternalElementKind::RawBlock:
      return node::RawBlock{attribute_value(element, "format").value_or(std::string()),
                            take_text(element)};
    case InternalElementKind::MetadataBlock:
      return node::MetadataBlock{metadata_block_entries(element.text)};
    case InternalElementKind::Table: {
      const std::uint32_t index = element.kind.index;
      if (index >= document.tables.size()) return node::Table{};
      return node::Table{table_grid_from_rows(document.tables[index].cells)};
    }
    case InternalElementKind::Image: {
      const std::uint32_t index = element.kind.index;
      std::optional<std::string> description;
      if (index < document.images.size()) description = document.images[index].description;
      return node::Image{std::move(description), index, attribute_value(element, "src")};
    }
    case InternalElementKind::PageBreak: return node::PageBreak{};
    case InternalElementKind::ListStart: return node::List{element.kind.ordered()};
    case InternalElementKind::QuoteStart: return node::Quote{};
    case InternalElementKind::GroupStart:
      return node::Group{attribute_value(element, "label"), std::nullopt, std::nullopt};
    case InternalElementKind::Heading:
    case InternalElementKind::FootnoteRef:
    case InternalElementKind::CommentRef:
    case InternalElementKind::ListEnd:
    case InternalElementKind::QuoteEnd:
    case InternalElementKind::GroupEnd:
      break;
  }
  return node::Paragraph{take_text(element)};
}

class StructureBuild {
 public:
  explicit StructureBuild(InternalDocument& document) : document_(document) {
    const std::size_t n = document.elements.size();
    node_of_.assign(n, std::nullopt);
    consumed_.assign(n, false);
    pair_of_.assign(n, std::nullopt);
    structure_.source_format = document.source_format;
    structure_.nodes.reserve(n);
  }

  DocumentStructure run() {
    auto& elements = document_.elements;
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
      if (elements[i].kind.code == InternalElementKind::DefinitionTerm &&
          elements[i + 1].kind.code == InternalElementKind::DefinitionDescription) {
        pair_of_[i] = static_cast<std::uint32_t>(i + 1);
        consumed_[i + 1] = true;
      }
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!consumed_[i]) visit(static_cast<std::uint32_t>(i));
    }
    add_edges();
    update_node_types(structure_);
    return std::move(structure_);
  }

 private:
  std::vector<DocumentNode>& nodes() { return structure_.nodes; }

  // What kind of container an open stack entry is, for the end markers' search.
  enum class OpenKind : std::uint8_t { List, Quote, PlainGroup, Other };

  OpenKind open_kind(std::uint32_t node) {
    const NodeContent& content = nodes()[node].content;
    if (std::holds_alternative<node::List>(content)) return OpenKind::List;
    if (std::holds_alternative<node::Quote>(content)) return OpenKind::Quote;
    if (const auto* group = std::get_if<node::Group>(&content); group && !group->heading_level) {
      return OpenKind::PlainGroup;
    }
    return OpenKind::Other;
  }

  void push_entry(std::uint16_t depth, std::uint32_t node) {
    stack_.push_back({depth, node});
    ++open_count_[static_cast<std::size_t>(open_kind(node))];
  }

  void pop_entry() {
    --open_count_[static_cast<std::size_t>(open_kind(stack_.back().node))];
    stack_.pop_back();
  }

  void pop_to(std::uint16_t depth) {
    while (!stack_.empty() && stack_.back().depth >= depth) pop_entry();
  }

  // Closes the nearest open container that `end_kind` ends, with everything opened inside it.
  // The counts skip the search when nothing of that kind is open, so end markers without a start
  // cost nothing however deep the stack is; a search that finds its entry removes all it passed.
  void close_container(InternalElementKind end_kind) {
    const OpenKind wanted = end_kind == InternalElementKind::ListEnd    ? OpenKind::List
                            : end_kind == InternalElementKind::QuoteEnd ? OpenKind::Quote
                                                                        : OpenKind::PlainGroup;
    if (open_count_[static_cast<std::size_t>(wanted)] == 0) return;
    while (open_kind(stack_.back().node) != wanted) pop_entry();
    pop_entry();
  }

  bool top_is_definition_list() {
    return !stack_.empty() &&
           std::holds_alternative<node::DefinitionList>(nodes()[stack_.back().node].content);
  }

  std::uint32_t append(std::uint32_t i, NodeContent content, std::vector<TextAnnotation> notes) {
    const std::uint32_t node = push_node_from_element(nodes(), stack_, std::move(content),
                                                      document_.elements[i], std::move(notes));
    node_of_[i] = node;
    return node;
  }

  void open_definition_list_unless_open(std::uint32_t i) {
    if (top_is_definition_list()) return;
    const std::uint32_t list =
        push_node_from_element(nodes(), stack_, node::DefinitionList{}, document_.elements[i], {});
    push_entry(document_.elements[i].depth, list);
  }

  void visit(std::uint32_t i) {
    InternalElement& element = document_.elements[i];
    const auto code = element.kind.code;
    switch (code) {
      case InternalElementKind::Heading: visit_heading(i); return;
      case InternalElementKind::FootnoteRef:
      case InternalElementKind::CommentRef: return;
      case InternalElementKind::ListStart:
      case InternalElementKind::QuoteStart:
      case InternalElementKind::GroupStart: {
        pop_to(element.depth);
        const std::uint32_t node = append(i, content_of(element, document_), {});
        push_entry(element.depth, node);
        return;
      }
      case InternalElementKind::ListEnd:
      case InternalElementKind::QuoteEnd:
      case InternalElementKind::GroupEnd:
        close_container(code);
        return;
      default: break;
    }
    if (pair_of_[i]) {
      const std::uint32_t j = *pair_of_[i];
      pop_to(element.depth);
      open_definition_list_unless_open(i);
      node::DefinitionItem item{std::move(element.text),
                                std::move(document_.elements[j].text)};
      const std::uint32_t node = append(i, std::move(item), std::move(element.annotations));
      node_of_[j] = node;
      return;
    }
    if (code == InternalElementKind::DefinitionTerm ||
        code == InternalElementKind::DefinitionDescription) {
      pop_to(element.depth);
      open_definition_list_unless_open(i);
      append(i, content_of(element, document_), std::move(element.annotations));
      return;
    }
    if (top_is_definition_list()) pop_entry();
    pop_to(element.depth);
    append(i, content_of(element, document_), std::move(element.annotations));
  }

  void visit_heading(std::uint32_t i) {
    InternalElement& element = document_.elements[i];
    pop_to(element.depth);
    std::string text = std::move(element.text);
    const std::uint8_t level = element.kind.heading_level();
    const std::uint32_t section =
        append(i, node::Group{std::nullopt, level, text}, {});
    const auto heading_index = static_cast<std::uint32_t>(nodes().size());
    DocumentNode heading;
    heading.id = structure_node_id("heading", text, element.page, heading_index);
    heading.content = node::Heading{level, std::move(text)};
    heading.parent = section;
    heading.content_layer = element.content_layer;
    heading.page = element.page;
    heading.bbox = element.bbox;
    heading.attributes = public_attributes(element);
    heading.annotations = std::move(element.annotations);
    nodes().push_back(std::move(heading));
    nodes()[section].children.push_back(heading_index);
    push_entry(element.depth, section);
  }

  void add_edges() {
    const auto& elements = document_.elements;
    // The node of each element, or of the nearest earlier element that has one: a reference
    // element has no node, so its edge starts at the node just before it.
    std::vector<std::optional<std::uint32_t>> nearest_node(elements.size());
    for (std::size_t s = 0; s < elements.size(); ++s) {
      nearest_node[s] = node_of_[s] ? node_of_[s] : (s > 0 ? nearest_node[s - 1] : std::nullopt);
    }
    for (const auto& relationship : document_.relationships) {
      const auto* target = std::get_if<std::uint32_t>(&relationship.target);
      if (target == nullptr || *target >= elements.size()) continue;
      if (relationship.source >= elements.size()) continue;
      const auto source_node = nearest_node[relationship.source];
      const auto target_node = node_of_[*target];
      if (!source_node || !target_node) continue;
      structure_.relationships.push_back(
          DocumentRelationship{*source_node, *target_node, relationship.kind});
    }
  }

  InternalDocument& document_;
  DocumentStructure structure_;
  std::vector<StructureStackEntry> stack_;
  std::array<std::size_t, 4> open_count_{};  // open stack entries by OpenKind
  std::vector<std::optional<std::uint32_t>> node_of_;
  std::vector<bool> consumed_;
  std::vector<std::optional<std::uint32_t>> pair_of_;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> metadata_block_entries(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> entries;
  for_each_line(text, [&](std::string_view raw) {
    const std::string_view line = tamrel::utf8::trim_white_space(raw);
    if (line.empty()) return;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      entries.emplace_back(std::string(line), std::string());
      return;
    }
    entries.emplace_back(std::string(tamrel::utf8::trim_white_space(line.substr(0, colon))),
                         std::string(tamrel::utf8::trim_white_space(line.substr(colon + 1))));
  });
  return entries;
}

DocumentStructure build_structure_from_elements(InternalDocument& document) {
  return StructureBuild(document).run();
}

}  // namespace morvane
