#include "morvane/core/xml/xml_tree.h"

#include <fmt/format.h>

namespace morvane::xml {
namespace {

constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

struct Binding {
  std::string_view prefix;
  std::string_view uri;
  std::uint32_t depth;
};

std::pair<std::string_view, std::string_view> split_name(std::string_view qualified) {
  const std::size_t colon = qualified.find(':');
  if (colon == std::string_view::npos) return {{}, qualified};
  return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

// Appends character data with line ends folded to "\n".
void append_text(std::string& out, std::string_view text) {
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t cr = text.find('\r', p);
    if (cr == std::string_view::npos) {
      out.append(text.substr(p));
      return;
    }
    out.append(text.substr(p, cr - p));
    out.push_back('\n');
    p = cr + 1;
    if (p < text.size() && text[p] == '\n') ++p;
  }
}

// An attribute value with references resolved and literal white space (and line ends) as spaces.
std::string decode_attribute_value(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t p = 0; p < raw.size(); ++p) {
    const char c = raw[p];
    if (c == '&') {
      const std::size_t semicolon = raw.find(';', p);
      if (semicolon == std::string_view::npos) {
        out.push_back(c);
        continue;
      }
      out += resolve_xml_entity(raw.substr(p + 1, semicolon - p - 1));
      p = semicolon;
    } else if (c == '\r') {
      out.push_back(' ');
      if (p + 1 < raw.size() && raw[p + 1] == '\n') ++p;
    } else if (c == '\t' || c == '\n') {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string_view> lookup(const std::vector<Binding>& bindings,
                                       std::string_view prefix) {
  if (prefix == "xml") return kXmlNamespace;
  if (prefix == "xmlns") return kXmlnsNamespace;
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) {
    if (it->prefix == prefix) return it->uri;
  }
  if (prefix.empty()) return std::string_view{};
  return std::nullopt;
}

}  // namespace

std::string_view XmlDocument::intern(std::string_view text) {
  if (const auto found = interned_.find(text); found != interned_.end()) return found->second;
  const std::string_view owned = strings_.emplace_back(text);
  interned_.emplace(owned, owned);
  return owned;
}

const XmlAttribute* XmlDocument::attribute(std::uint32_t index, std::string_view namespace_uri,
                                           std::string_view local_name,
                                           std::string_view qualified) const {
  const auto& attributes = nodes_[index].attributes;
  for (const auto& attribute : attributes) {
    if (attribute.local_name == local_name && attribute.namespace_uri == namespace_uri) {
      return &attribute;
    }
  }
  if (qualified.empty()) return nullptr;
  for (const auto& attribute : attributes) {
    if (attribute.qualified_name == qualified) return &attribute;
  }
  return nullptr;
}

const XmlAttribute* XmlDocument::attribute_by_local_name(std::uint32_t index,
                                                         std::string_view local_name) const {
  for (const auto& attribute : nodes_[index].attributes) {
    if (attribute.local_name == local_name) return &attribute;
  }
  return nullptr;
}

const XmlAttribute* XmlDocument::plain_attribute(std::uint32_t index, std::string_view name) const {
  for (const auto& attribute : nodes_[index].attributes) {
    if (attribute.namespace_uri.empty() && attribute.qualified_name == name) return &attribute;
  }
  return nullptr;
}

std::optional<std::string_view> XmlDocument::first_child_text(std::uint32_t index) const {
  const std::uint32_t child = nodes_[index].first_child;
  if (child == kNoNode || nodes_[child].kind != XmlNodeKind::Text) return std::nullopt;
  return std::string_view(nodes_[child].text);
}

bool XmlDocument::is_element(std::uint32_t index, std::string_view namespace_uri,
                             std::string_view local_name) const {
  const XmlNode& node = nodes_[index];
  return node.kind == XmlNodeKind::Element && node.local_name == local_name &&
         node.namespace_uri == namespace_uri;
}

std::expected<XmlDocument, XmlError> parse_xml_tree(std::string_view source,
                                                    const XmlTreeOptions& options) {
  XmlDocument document;
  XmlPullReader reader(source);
  std::vector<std::uint32_t> open;
  std::vector<Binding> bindings;
  std::uint32_t open_text = kNoNode;

  const auto append_node = [&](XmlNode node) -> std::uint32_t {
    const auto index = static_cast<std::uint32_t>(document.nodes_.size());
    node.subtree_end = index + 1;
    if (!open.empty()) {
      XmlNode& parent = document.nodes_[open.back()];
      node.parent = open.back();
      node.depth = parent.depth + 1;
      if (parent.last_child == kNoNode) {
        parent.first_child = index;
      } else {
        document.nodes_[parent.last_child].next_sibling = index;
      }
      parent.last_child = index;
    } else {
      node.depth = 1;
    }
    document.nodes_.push_back(std::move(node));
    return index;
  };

  const auto add_text = [&](std::string_view text, bool raw, const XmlEvent& event) {
    if (open.empty()) return;  // white space around the root element
    if (open_text == kNoNode) {
      XmlNode node;
      node.kind = XmlNodeKind::Text;
      node.begin = event.begin;
      open_text = append_node(std::move(node));
    }
    XmlNode& node = document.nodes_[open_text];
    if (raw) {
      node.text.append(text);
    } else {
      append_text(node.text, text);
    }
    node.end = event.end;
  };

  while (true) {
    auto next = reader.next();
    if (!next) return std::unexpected(std::move(next.error()));
    const XmlEvent& event = *next;
    switch (event.kind) {
      case XmlEventKind::EndOfInput:
        if (document.root_ == kNoNode) {
          return std::unexpected(make_xml_error(source, source.size(), "unexpected end of input"));
        }
        return document;
      case XmlEventKind::Text:
        add_text(event.text, false, event);
        continue;
      case XmlEventKind::CData:
        add_text(event.text, true, event);
        continue;
      case XmlEventKind::Reference:
        add_text(resolve_xml_entity(event.name), true, event);
        continue;
      case XmlEventKind::DocType:
        if (!options.allow_doctype) {
          return std::unexpected(
              make_xml_error(source, event.begin, "document type declaration is not allowed"));
        }
        continue;
      case XmlEventKind::Declaration:
        continue;
      case XmlEventKind::Comment:
      case XmlEventKind::ProcessingInstruction: {
        open_text = kNoNode;
        if (open.empty()) continue;
        XmlNode node;
        node.kind = event.kind == XmlEventKind::Comment ? XmlNodeKind::Comment
                                                        : XmlNodeKind::ProcessingInstruction;
        node.begin = event.begin;
        node.end = event.end;
        if (node.kind == XmlNodeKind::ProcessingInstruction) {
          node.qualified_name = document.intern(event.name);
          node.local_name = node.qualified_name;
        }
        node.text = std::string(event.text);
        append_node(std::move(node));
        continue;
      }
      case XmlEventKind::EndTag: {
        open_text = kNoNode;
        const std::uint32_t index = open.back();
        XmlNode& node = document.nodes_[index];
        node.end = event.end;
        node.subtree_end = static_cast<std::uint32_t>(document.nodes_.size());
        while (!bindings.empty() && bindings.back().depth == node.depth) bindings.pop_back();
        open.pop_back();
        continue;
      }
      case XmlEventKind::StartTag:
      case XmlEventKind::EmptyTag:
        break;
    }
    open_text = kNoNode;
    const std::uint64_t depth = open.size() + 1;
    if (depth > options.max_depth) {
      return std::unexpected(make_xml_error(
          source, event.begin, fmt::format("element nesting deeper than {}", options.max_depth)));
    }
    const auto element_depth = static_cast<std::uint32_t>(depth);
    // Declarations first: they are in scope for the element's own name and attributes.
    const auto raw_attributes = reader.attributes();
    for (const auto& raw : raw_attributes) {
      if (raw.name == "xmlns" || raw.name.starts_with("xmlns:")) {
        const std::string_view prefix =
            raw.name.size() > 5 ? raw.name.substr(6) : std::string_view{};
        bindings.push_back(
            {document.intern(prefix), document.intern(decode_attribute_value(raw.value)),
             element_depth});
      }
    }
    XmlNode node;
    node.kind = XmlNodeKind::Element;
    node.begin = event.begin;
    node.end = event.end;
    node.qualified_name = document.intern(event.name);
    const auto [prefix, local] = split_name(node.qualified_name);
    node.local_name = local;
    const auto uri = lookup(bindings, prefix);
    if (!uri) {
      return std::unexpected(
          make_xml_error(source, event.begin, fmt::format("unbound namespace prefix `{}`", prefix)));
    }
    node.namespace_uri = *uri;
    node.attributes.reserve(raw_attributes.size());
    for (const auto& raw : raw_attributes) {
      XmlAttribute attribute;
      attribute.qualified_name = document.intern(raw.name);
      const auto [attribute_prefix, attribute_local] = split_name(attribute.qualified_name);
      attribute.local_name = attribute_local;
      if (attribute.qualified_name == "xmlns") {
        attribute.namespace_uri = kXmlnsNamespace;
      } else if (!attribute_prefix.empty()) {
        const auto attribute_uri = lookup(bindings, attribute_prefix);
        if (!attribute_uri) {
          return std::unexpected(make_xml_error(
              source, raw.value_offset,
              fmt::format("unbound namespace prefix `{}`", attribute_prefix)));
        }
        attribute.namespace_uri = *attribute_uri;
      }
      attribute.value = decode_attribute_value(raw.value);
      node.attributes.push_back(std::move(attribute));
    }
    const std::uint32_t index = append_node(std::move(node));
    if (document.root_ == kNoNode) document.root_ = index;
    ++document.element_count_;
    document.max_depth_ = std::max(document.max_depth_, element_depth);
    if (event.kind == XmlEventKind::StartTag) {
      open.push_back(index);
    } else {
      while (!bindings.empty() && bindings.back().depth == element_depth) bindings.pop_back();
    }
  }
}

}  // namespace morvane::xml
