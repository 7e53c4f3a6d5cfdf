// libFuzzer target over the XML tree reader, with and without document types allowed and with a
// small depth limit: a tree that builds must be consistent (ranges inside the input, parents
// before children, subtrees nested), and a failure must name a position inside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "morvane/core/xml/xml_tree.h"

namespace {
void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check(std::string_view source, const morvane::xml::XmlTreeOptions& options) {
  const auto document = morvane::xml::parse_xml_tree(source, options);
  if (!document) {
    require(document.error().offset <= source.size());
    return;
  }
  const auto& nodes = document->nodes();
  require(!nodes.empty() && document->root() == 0);
  require(document->max_depth() <= options.max_depth);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    require(node.begin <= node.end && node.end <= source.size());
    require(node.subtree_end > i && node.subtree_end <= nodes.size());
    if (node.parent != morvane::xml::kNoNode) {
      require(node.parent < i && nodes[node.parent].subtree_end >= node.subtree_end);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  check(source, {});
  check(source, {.allow_doctype = true, .max_depth = 8});
  const auto stripped = morvane::xml::strip_xml_doctype(source);
  require(stripped.text().size() <= source.size());
  return 0;
}
