// DocumentStructure is the tree form of an extracted document: nodes with a typed content, a
// parent, ordered children, a layer, a page, a position and inline annotations, plus typed
// relationships between nodes and the sorted list of node types that occur. Node indices are
// positions in `nodes`; nodes are only appended, so an index once handed out stays valid.
//
// DocumentStructureBuilder is what extractors that walk a markup tree (HTML, EPUB, PPTX) drive
// directly: sections opened by headings take precedence over open containers as the parent of new
// nodes. push_node_from_element and structure_node_id are the two rules the derivation shares.
//
// Plain values; a builder belongs to one extraction on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "morvane/types/internal_element.h"
#include "morvane/types/shared_records.h"
#include "morvane/types/table.h"

namespace morvane {

struct GridCell {
  std::string content;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t row_span = 1;
  std::uint32_t col_span = 1;
  bool is_header = false;
  std::optional<BoundingBox> bbox;

  friend bool operator==(const GridCell&, const GridCell&) = default;
};

struct TableGrid {
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  std::vector<GridCell> cells;

  friend bool operator==(const TableGrid&, const TableGrid&) = default;
};

// rows = number of rows, cols = the longest row's length, one cell per text in row-major order,
// header cells exactly in row 0; shorter rows simply have fewer cells.
TableGrid table_grid_from_rows(const TableRows& rows);

// The 21 node content kinds, in their declared order.
namespace node {
struct Title {
  std::string text;
  friend bool operator==(const Title&, const Title&) = default;
};
struct Heading {
  std::uint8_t level = 0;
  std::string text;
  friend bool operator==(const Heading&, const Heading&) = default;
};
struct Paragraph {
  std::string text;
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};
struct List {
  bool ordered = false;
  friend bool operator==(const List&, const List&) = default;
};
struct ListItem {
  std::string text;
  friend bool operator==(const ListItem&, const ListItem&) = default;
};
struct Table {
  TableGrid grid;
  friend bool operator==(const Table&, const Table&) = default;
};
struct Image {
  std::optional<std::string> description;
  std::optional<std::uint32_t> image_index;
  std::optional<std::string> src;
  friend bool operator==(const Image&, const Image&) = default;
};
struct Code {
  std::string text;
  std::optional<std::string> language;
  friend bool operator==(const Code&, const Code&) = default;
};
struct Quote {
  friend bool operator==(const Quote&, const Quote&) = default;
};
struct Formula {
  std::string text;
  friend bool operator==(const Formula&, const Formula&) = default;
};
struct Footnote {
  std::string text;
  friend bool operator==(const Footnote&, const Footnote&) = default;
};
struct Comment {
  std::string text;
  friend bool operator==(const Comment&, const Comment&) = default;
};
struct Group {
  std::optional<std::string> label;
  std::optional<std::uint8_t> heading_level;
  std::optional<std::string> heading_text;
  friend bool operator==(const Group&, const Group&) = default;
};
struct PageBreak {
  friend bool operator==(const PageBreak&, const PageBreak&) = default;
};
struct Slide {
  std::uint32_t number = 0;
  std::optional<std::string> title;
  friend bool operator==(const Slide&, const Slide&) = default;
};
struct DefinitionList {
  friend bool operator==(const DefinitionList&, const DefinitionList&) = default;
};
struct DefinitionItem {
  std::string term;
  std::string definition;
  friend bool operator==(const DefinitionItem&, const DefinitionItem&) = default;
};
struct Citation {
  std::string key;
  std::string text;
  friend bool operator==(const Citation&, const Citation&) = default;
};
struct Admonition {
  std::string kind;
  std::optional<std::string> title;
  friend bool operator==(const Admonition&, const Admonition&) = default;
};
struct RawBlock {
  std::string format;
  std::string content;
  friend bool operator==(const RawBlock&, const RawBlock&) = default;
};
struct MetadataBlock {
  std::vector<std::pair<std::string, std::string>> entries;
  friend bool operator==(const MetadataBlock&, const MetadataBlock&) = default;
};
}  // namespace node

using NodeContent =
    std::variant<node::Title, node::Heading, node::Paragraph, node::List, node::ListItem,
                 node::Table, node::Image, node::Code, node::Quote, node::Formula, node::Footnote,
                 node::Comment, node::Group, node::PageBreak, node::Slide, node::DefinitionList,
                 node::DefinitionItem, node::Citation, node::Admonition, node::RawBlock,
                 node::MetadataBlock>;

// "title", "heading", ..., "metadata_block": the tag value, the name in node ids and node_types.
std::string_view node_type_name(const NodeContent& content);
// The text that enters a node's identifier: the text of the text-bearing kinds, the term of a
// definition item, the content of a raw block; empty for every other kind.
std::string_view node_identifier_text(const NodeContent& content);

struct DocumentNode {
  std::string id;
  NodeContent content;
  std::optional<std::uint32_t> parent;
  std::vector<std::uint32_t> children;
  ContentLayer content_layer = ContentLayer::Body;
  std::optional<std::uint32_t> page;
  std::optional<std::uint32_t> page_end;
  std::optional<BoundingBox> bbox;
  std::vector<TextAnnotation> annotations;
  std::optional<AttributeMap> attributes;

  friend bool operator==(const DocumentNode&, const DocumentNode&) = default;
};

struct DocumentRelationship {
  std::uint32_t source = 0;
  std::uint32_t target = 0;
  RelationshipKind kind = RelationshipKind::FootnoteReference;

  friend bool operator==(const DocumentRelationship&, const DocumentRelationship&) = default;
};

struct DocumentStructure {
  std::vector<DocumentNode> nodes;
  std::optional<std::string> source_format;
  std::vector<DocumentRelationship> relationships;
  std::vector<std::string> node_types;

  friend bool operator==(const DocumentStructure&, const DocumentStructure&) = default;
};

// "node-" and, in lower-case hexadecimal, ((h(T)·65599 + h(X))·65599 + P)·65599 + I with wrapping
// 64-bit arithmetic, h the fold h·31 + byte, T the type name, X the identifier text, P the page
// (all bits set when absent) and I the node's index.
std::string structure_node_id(std::string_view type_name, std::string_view identifier_text,
                              std::optional<std::uint32_t> page, std::uint64_t index);

// Each node's type name, in node order.
std::vector<std::string_view> node_type_names(const DocumentStructure& structure);
// Replaces `node_types` with the distinct type names of the nodes in byte order; returns their
// number.
std::size_t update_node_types(DocumentStructure& structure);

// A node index handed to the builder that names no node: a fault in the calling code, not in
// the document. The engine turns it into an error value at its boundary.
class InvalidNodeIndex : public std::logic_error {
 public:
  explicit InvalidNodeIndex(std::uint32_t index);
};

// One open container of the derivation's structure build: the depth it was opened at and its node.
struct StructureStackEntry {
  std::uint16_t depth = 0;
  std::uint32_t node = 0;
};

// Appends a node for `element` with the given content and annotations: the id above (index = the
// current node count), the element's bbox, page and layer, its attributes without internal
// markers; attached to the node of the stack's top entry when there is one, else a root.
std::uint32_t push_node_from_element(std::vector<DocumentNode>& nodes,
                                     const std::vector<StructureStackEntry>& stack,
                                     NodeContent content, const InternalElement& element,
                                     std::vector<TextAnnotation> annotations);

class DocumentStructureBuilder {
 public:
  explicit DocumentStructureBuilder(std::optional<std::string> source_format);

  // Creates one node (body layer, no parent) and attaches nothing.
  std::uint32_t push_structure_node(NodeContent content, std::optional<std::uint32_t> page,
                                    std::optional<BoundingBox> bbox,
                                    std::vector<TextAnnotation> annotations);
  // Closes every open section of level `level` or deeper, opens a section group with its heading
  // as first child under the current parent, and returns the group's index.
  std::uint32_t push_structure_heading(std::uint8_t level, std::string text,
                                       std::optional<std::uint32_t> page,
                                       std::optional<BoundingBox> bbox);
  std::uint32_t push_structure_paragraph(std::string text, std::vector<TextAnnotation> annotations,
                                         std::optional<std::uint32_t> page,
                                         std::optional<BoundingBox> bbox);
  std::uint32_t open_structure_quote(std::optional<std::uint32_t> page);
  void close_structure_container();
  std::uint32_t push_structure_table_grid(TableGrid grid, std::optional<std::uint32_t> page,
                                          std::optional<BoundingBox> bbox);
  std::uint32_t push_structure_table(const TableRows& rows, std::optional<std::uint32_t> page);
  std::uint32_t push_structure_formula(std::string text, std::optional<std::uint32_t> page);
  std::uint32_t push_structure_code(std::string text, std::optional<std::string> language,
                                    std::optional<std::uint32_t> page);
  std::uint32_t push_structure_raw_block(std::string format, std::string content,
                                         std::optional<std::uint32_t> page);
  std::uint32_t push_structure_image(std::optional<std::string> description,
                                     std::optional<std::string> src,
                                     std::optional<std::uint32_t> image_index,
                                     std::optional<std::uint32_t> page,
                                     std::optional<BoundingBox> bbox);
  std::uint32_t push_structure_metadata_block(
      std::vector<std::pair<std::string, std::string>> entries, std::optional<std::uint32_t> page);
  std::uint32_t push_structure_definition_list(std::optional<std::uint32_t> page);
  std::uint32_t push_structure_list(bool ordered, std::optional<std::uint32_t> page);
  // These three attach to an explicit parent, which must be an index this builder returned;
  // any other index throws InvalidNodeIndex and changes nothing.
  std::uint32_t push_structure_nested_list(std::uint32_t parent, bool ordered,
                                           std::optional<std::uint32_t> page);
  std::uint32_t push_structure_list_item(std::uint32_t parent, std::string text,
                                         std::vector<TextAnnotation> annotations,
                                         std::optional<std::uint32_t> page);
  std::uint32_t push_structure_definition_item(std::uint32_t parent, std::string term,
                                               std::string definition,
                                               std::optional<std::uint32_t> page);
  // Replaces the node's attributes; an index that names no node discards the map.
  void set_structure_node_attributes(std::uint32_t node, AttributeMap attributes);

  [[nodiscard]] const DocumentStructure& structure() const { return structure_; }
  // The group of the innermost section, else the innermost container, else none.
  [[nodiscard]] std::optional<std::uint32_t> current_parent() const;

  // Fills node_types and hands out the structure.
  DocumentStructure build_document_structure() &&;

 private:
  std::uint32_t attach_to_current_parent(std::uint32_t node);
  void attach(std::uint32_t parent, std::uint32_t node);
  void check_node_index(std::uint32_t index) const;

  DocumentStructure structure_;
  std::vector<std::pair<std::uint8_t, std::uint32_t>> sections_;  // (level, group node)
  std::vector<std::uint32_t> containers_;
  std::uint32_t node_counter_ = 0;
};

}  // namespace morvane
