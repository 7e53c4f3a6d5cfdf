// An XML tree built on the pull reader. Nodes live in one array in document order and refer to
// one another by index, so building, walking and releasing a tree never recurse, whatever the
// nesting. The subtree of a node is the contiguous index range [index, subtree_end): walking a
// subtree in document order is a loop over indices.
//
// Elements carry their qualified name, local name and namespace URI (resolved from the scoped
// xmlns declarations; an unbound prefix is an error), and their attributes with namespace URI,
// local name, qualified name and decoded value. Character data, resolved references and CDATA
// sections that follow one another become one text node. Comments and processing instructions
// are nodes of their own. Every node keeps its byte range in the source.
//
// References are never expanded: character references and the five predefined names resolve,
// "nbsp" gives U+00A0 and any other name the empty text (resolve_xml_entity). Under the default
// options a document type declaration is refused, and so is nesting deeper than 1,024 elements.
//
// A built tree owns all its texts and is read-only; any number of threads may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "morvane/core/xml/xml_pull_reader.h"

namespace morvane::xml {

inline constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

struct XmlTreeOptions {
  bool allow_doctype = false;
  std::uint64_t max_depth = 1024;
};

enum class XmlNodeKind : std::uint8_t { Element, Text, Comment, ProcessingInstruction };

// Names and namespace URIs are views of texts the tree owns.
struct XmlAttribute {
  std::string_view qualified_name;
  std::string_view local_name;
  std::string_view namespace_uri;  // empty for no namespace
  std::string value;               // decoded
};

struct XmlNode {
  XmlNodeKind kind = XmlNodeKind::Element;
  std::uint32_t parent = kNoNode;
  std::uint32_t first_child = kNoNode;
  std::uint32_t last_child = kNoNode;
  std::uint32_t next_sibling = kNoNode;
  std::uint32_t subtree_end = 0;  // one past the last node of the subtree
  std::uint32_t depth = 0;        // the root element is at depth 1
  std::size_t begin = 0;          // byte range in the source
  std::size_t end = 0;
  std::string_view qualified_name;  // elements: owned by the tree; PIs: the target
  std::string_view local_name;
  std::string_view namespace_uri;
  std::string text;  // text, comment and processing-instruction data
  std::vector<XmlAttribute> attributes;
};

// Move-only: names and namespace URIs are views of texts the document owns.
class XmlDocument {
 public:
  XmlDocument() = default;
  XmlDocument(XmlDocument&&) noexcept = default;
  XmlDocument& operator=(XmlDocument&&) noexcept = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  [[nodiscard]] const std::vector<XmlNode>& nodes() const { return nodes_; }
  [[nodiscard]] const XmlNode& node(std::uint32_t index) const { return nodes_[index]; }
  // The document element.
  [[nodiscard]] std::uint32_t root() const { return root_; }
  [[nodiscard]] std::size_t element_count() const { return element_count_; }
  [[nodiscard]] std::uint32_t max_depth() const { return max_depth_; }

  // The first attribute of element `index` with this namespace URI and local name; failing that,
  // the first attribute whose qualified name as written is `qualified` (when given).
  [[nodiscard]] const XmlAttribute* attribute(std::uint32_t index, std::string_view namespace_uri,
                                              std::string_view local_name,
                                              std::string_view qualified = {}) const;
  // The first attribute with this local name, whatever its namespace.
  [[nodiscard]] const XmlAttribute* attribute_by_local_name(std::uint32_t index,
                                                            std::string_view local_name) const;
  // The first attribute without a namespace whose qualified name is `name`.
  [[nodiscard]] const XmlAttribute* plain_attribute(std::uint32_t index,
                                                    std::string_view name) const;

  // The text of a node's first child when that child is a text node, else nullopt.
  [[nodiscard]] std::optional<std::string_view> first_child_text(std::uint32_t index) const;
  [[nodiscard]] bool is_element(std::uint32_t index, std::string_view namespace_uri,
                                std::string_view local_name) const;

 private:
  friend std::expected<XmlDocument, XmlError> parse_xml_tree(std::string_view source,
                                                             const XmlTreeOptions& options);
  std::string_view intern(std::string_view text);

  std::vector<XmlNode> nodes_;
  std::deque<std::string> strings_;
  std::unordered_map<std::string_view, std::string_view> interned_;
  std::uint32_t root_ = kNoNode;
  std::size_t element_count_ = 0;
  std::uint32_t max_depth_ = 0;
};

std::expected<XmlDocument, XmlError> parse_xml_tree(std::string_view source,
                                                    const XmlTreeOptions& options = {});

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

}  // namespace morvane::xml
