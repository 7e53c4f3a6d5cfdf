#include "morvane/types/document_structure.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "morvane/types/content_fold.h"

namespace morvane {

namespace {

constexpr std::array<std::string_view, 21> kNodeTypeNames = {
    "title",     "heading",  "paragraph",      "list",         "list_item",
    "table",     "image",    "code",           "quote",        "formula",
    "footnote",  "comment",  "group",          "page_break",   "slide",
    "definition_list", "definition_item", "citation", "admonition", "raw_block",
    "metadata_block"};

constexpr std::uint64_t kMultiplier = 65599;

}  // namespace

TableGrid table_grid_from_rows(const TableRows& rows) {
  TableGrid grid;
  grid.rows = static_cast<std::uint32_t>(rows.size());
  std::size_t cols = 0;
  std::size_t cell_count = 0;
  for (const auto& row : rows) {
    cols = std::max(cols, row.size());
    cell_count += row.size();
  }
  grid.cols = static_cast<std::uint32_t>(cols);
  grid.cells.reserve(cell_count);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      grid.cells.push_back(GridCell{rows[r][c], static_cast<std::uint32_t>(r),
                                    static_cast<std::uint32_t>(c), 1, 1, r == 0, std::nullopt});
    }
  }
  return grid;
}

std::string_view node_type_name(const NodeContent& content) {
  return kNodeTypeNames[content.index()];
}

std::string_view node_identifier_text(const NodeContent& content) {
  return std::visit(
      [](const auto& c) -> std::string_view {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, node::DefinitionItem>) {
          return c.term;
        } else if constexpr (std::is_same_v<T, node::RawBlock>) {
          return c.content;
        } else if constexpr (std::is_same_v<T, node::Title> || std::is_same_v<T, node::Heading> ||
                             std::is_same_v<T, node::Paragraph> ||
                             std::is_same_v<T, node::ListItem> || std::is_same_v<T, node::Code> ||
                             std::is_same_v<T, node::Formula> ||
                             std::is_same_v<T, node::Footnote> ||
                             std::is_same_v<T, node::Comment> ||
                             std::is_same_v<T, node::Citation>) {
          return c.text;
        } else {
          return {};
        }
      },
      content);
}

std::string structure_node_id(std::string_view type_name, std::string_view identifier_text,
                              std::optional<std::uint32_t> page, std::uint64_t index) {
  const std::uint64_t p = page ? *page : ~std::uint64_t{0};
  const std::uint64_t key =
      ((content_fold(type_name) * kMultiplier + content_fold(identifier_text)) * kMultiplier + p) * kMultiplier +
      index;
  return fmt::format("node-{:x}", key);
}

std::vector<std::string_view> node_type_names(const DocumentStructure& structure) {
  std::vector<std::string_view> names;
  names.reserve(structure.nodes.size());
  for (const auto& node : structure.nodes) names.push_back(node_type_name(node.content));
  return names;
}

std::size_t update_node_types(DocumentStructure& structure) {
  auto names = node_type_names(structure);
  std::stable_sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  structure.node_types.assign(names.begin(), names.end());
  return structure.node_types.size();
}

InvalidNodeIndex::InvalidNodeIndex(std::uint32_t index)
    : std::logic_error(fmt::format("structure node index {} names no node", index)) {}

std::uint32_t push_node_from_element(std::vector<DocumentNode>& nodes,
                                     const std::vector<StructureStackEntry>& stack,
                                     NodeContent content, const InternalElement& element,
                                     std::vector<TextAnnotation> annotations) {
  const auto index = static_cast<std::uint32_t>(nodes.size());
  DocumentNode node;
  node.id = structure_node_id(node_type_name(content), node_identifier_text(content), element.page,
                              index);
  node.content = std::move(content);
  node.content_layer = element.content_layer;
  node.page = element.page;
  node.bbox = element.bbox;
  node.annotations = std::move(annotations);
  node.attributes = public_attributes(element);
  if (!stack.empty()) {
    const std::uint32_t parent = stack.back().node;
    node.parent = parent;
    nodes.push_back(std::move(node));
    nodes[parent].children.push_back(index);
  } else {
    nodes.push_back(std::move(node));
  }
  return index;
}

DocumentStructureBuilder::DocumentStructureBuilder(std::optional<std::string> source_format) {
  structure_.source_format = std::move(source_format);
}

std::uint32_t DocumentStructureBuilder::push_structure_node(NodeContent content,
                                                            std::optional<std::uint32_t> page,
                                                            std::optional<BoundingBox> bbox,
                                                            std::vector<TextAnnotation> annotations) {
  DocumentNode node;
  node.id = structure_node_id(node_type_name(content), node_identifier_text(content), page,
                              node_counter_);
  ++node_counter_;
  node.content = std::move(content);
  node.page = page;
  node.bbox = bbox;
  node.annotations = std::move(annotations);
  structure_.nodes.push_back(std::move(node));
  return static_cast<std::uint32_t>(structure_.nodes.size() - 1);
}

std::optional<std::uint32_t> DocumentStructureBuilder::current_parent() const {
  if (!sections_.empty()) return sections_.back().second;
  if (!containers_.empty()) return containers_.back();
  return std::nullopt;
}

void DocumentStructureBuilder::attach(std::uint32_t parent, std::uint32_t node) {
  structure_.nodes[parent].children.push_back(node);
  structure_.nodes[node].parent = parent;
}

std::uint32_t DocumentStructureBuilder::attach_to_current_parent(std::uint32_t node) {
  if (const auto parent = current_parent()) attach(*parent, node);
  return node;
}

void DocumentStructureBuilder::check_node_index(std::uint32_t index) const {
  if (index >= structure_.nodes.size()) throw InvalidNodeIndex(index);
}

std::uint32_t DocumentStructureBuilder::push_structure_heading(std::uint8_t level, std::string text,
                                                               std::optional<std::uint32_t> page,
                                                               std::optional<BoundingBox> bbox) {
  while (!sections_.empty() && sections_.back().first >= level) sections_.pop_back();
  const std::uint32_t group =
      push_structure_node(node::Group{std::nullopt, level, text}, page, bbox, {});
  attach_to_current_parent(group);
  const std::uint32_t heading =
      push_structure_node(node::Heading{level, std::move(text)}, page, bbox, {});
  attach(group, heading);
  sections_.emplace_back(level, group);
  return group;
}

std::uint32_t DocumentStructureBuilder::push_structure_paragraph(
    std::string text, std::vector<TextAnnotation> annotations, std::optional<std::uint32_t> page,
    std::optional<BoundingBox> bbox) {
  return attach_to_current_parent(
      push_structure_node(node::Paragraph{std::move(text)}, page, bbox, std::move(annotations)));
}

std::uint32_t DocumentStructureBuilder::open_structure_quote(std::optional<std::uint32_t> page) {
  const std::uint32_t quote =
      attach_to_current_parent(push_structure_node(node::Quote{}, page, std::nullopt, {}));
  containers_.push_back(quote);
  return quote;
}

void DocumentStructureBuilder::close_structure_container() {
  if (!containers_.empty()) containers_.pop_back();
}

std::uint32_t DocumentStructureBuilder::push_structure_table_grid(
    TableGrid grid, std::optional<std::uint32_t> page, std::optional<BoundingBox> bbox) {
  return attach_to_current_parent(
      push_structure_node(node::Table{std::move(grid)}, page, bbox, {}));
}

std::uint32_t DocumentStructureBuilder::push_structure_table(const TableRows& rows,
                                                             std::optional<std::uint32_t> page) {
  return push_structure_table_grid(table_grid_from_rows(rows), page, std::nullopt);
}

std::uint32_t DocumentStructureBuilder::push_structure_formula(std::string text,
                                                               std::optional<std::uint32_t> page) {
  return attach_to_current_parent(
      push_structure_node(node::Formula{std::move(text)}, page, std::nullopt, {}));
}

std::uint32_t DocumentStructureBuilder::push_structure_code(std::string text,
                                                            std::optional<std::string> language,
                                                            std::optional<std::uint32_t> page) {
  return attach_to_current_parent(push_structure_node(
      node::Code{std::move(text), std::move(language)}, page, std::nullopt, {}));
}

std::uint32_t DocumentStructureBuilder::push_structure_raw_block(
    std::string format, std::string content, std::optional<std::uint32_t> page) {
  return attach_to_current_parent(push_structure_node(
      node::RawBlock{std::move(format), std::move(content)}, page, std::nullopt, {}));
}

std::uint32_t DocumentStructureBuilder::push_structure_image(
    std::optional<std::string> description, std::optional<std::string> src,
    std::optional<std::uint32_t> image_index, std::optional<std::uint32_t> page,
    std::optional<BoundingBox> bbox) {
  return attach_to_current_parent(push_structure_node(
      node::Image{std::move(description), image_index, std::move(src)}, page, bbox, {}));
}

std::uint32_t DocumentStructureBuilder::push_structure_metadata_block(
    std::vector<std::pair<std::string, std::string>> entries, std::optional<std::uint32_t> page) {
  return attach_to_current_parent(
      push_structure_node(node::MetadataBlock{std::move(entries)}, page, std::nullopt, {}));
}

std::uint32_t DocumentStructureBuilder::push_structure_definition_list(
    std::optional<std::uint32_t> page) {
  return attach_to_current_parent(
      push_structure_node(node::DefinitionList{}, page, std::nullopt, {}));
}

std::uint32_t DocumentStructureBuilder::push_structure_list(bool ordered,
                                                            std::optional<std::uint32_t> page) {
  return attach_to_current_parent(
      push_structure_node(node::List{ordered}, page, std::nullopt, {}));
}

std::uint32_t DocumentStructureBuilder::push_structure_nested_list(
    std::uint32_t parent, bool ordered, std::optional<std::uint32_t> page) {
  check_node_index(parent);
  const std::uint32_t list = push_structure_node(node::List{ordered}, page, std::nullopt, {});
  attach(parent, list);
  return list;
}

std::uint32_t DocumentStructureBuilder::push_structure_list_item(
    std::uint32_t parent, std::string text, std::vector<TextAnnotation> annotations,
    std::optional<std::uint32_t> page) {
  check_node_index(parent);
  const std::uint32_t item =
      push_structure_node(node::ListItem{std::move(text)}, page, std::nullopt,
                          std::move(annotations));
  attach(parent, item);
  return item;
}

std::uint32_t DocumentStructureBuilder::push_structure_definition_item(
    std::uint32_t parent, std::string term, std::string definition,
    std::optional<std::uint32_t> page) {
  check_node_index(parent);
  const std::uint32_t item = push_structure_node(
      node::DefinitionItem{std::move(term), std::move(definition)}, page, std::nullopt, {});
  attach(parent, item);
  return item;
}

void DocumentStructureBuilder::set_structure_node_attributes(std::uint32_t node,
                                                             AttributeMap attributes) {
  if (node >= structure_.nodes.size()) return;
  structure_.nodes[node].attributes = std::move(attributes);
}

DocumentStructure DocumentStructureBuilder::build_document_structure() && {
  update_node_types(structure_);
  sections_.clear();
  containers_.clear();
  return std::move(structure_);
}

}  // namespace morvane
