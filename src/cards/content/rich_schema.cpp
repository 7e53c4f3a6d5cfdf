#include "cards/content/rich_schema.h"

#include <cmath>
#include <string>
#include <string_view>

#include "base/json/writer.h"
#include "base/utf8.h"
#include "cards/content/plain_text_rules.h"
#include "cards/math/formula_source.h"
#include "database/identifiers.h"

namespace tamrel::cards {
namespace {

constexpr std::string_view kAssetSourcePrefix = "study-asset://";

std::unexpected<CommandError> document_error(std::string message) {
  return fail("invalid_card_document", std::move(message));
}

bool is_atom(std::string_view type) {
  return type == "blockMath" || type == "inlineMath" || type == "audio" || type == "video";
}

bool block_atom_parent_allows(std::string_view parent, std::size_t index) {
  if (parent == "doc" || parent == "blockquote" || parent == "tableCell" || parent == "tableHeader") return true;
  return (parent == "listItem" || parent == "taskItem") && index >= 1;
}

json::Value text_node(std::string text) {
  json::Object node;
  node.append_unchecked("type", "text");
  node.append_unchecked("text", std::move(text));
  return json::Value(std::move(node));
}

json::Value paragraph_with_text(std::string text) {
  json::Object node;
  node.append_unchecked("type", "paragraph");
  node.append_unchecked("content", json::Array{text_node(std::move(text))});
  return json::Value(std::move(node));
}

bool is_finite_dimension(const json::Value& value) {
  if (!value.is_number()) return false;
  const double number = value.to_f64();
  return std::isfinite(number) && number >= 1 && number <= 10'000;
}

Result<void> validate_math_attributes(const json::Object& attrs) {
  for (const auto& [key, value] : attrs) {
    if (key != "latex") return document_error("The math/media node contains unsupported attributes.");
  }
  return {};
}

Result<void> validate_media_attributes(const json::Object& attrs, std::string_view type) {
  const bool video = type == "video";
  for (const auto& [key, value] : attrs) {
    const bool allowed = key == "assetId" || key == "src" || key == "title" ||
                         (video && (key == "width" || key == "height"));
    if (!allowed) return document_error("The math/media node contains unsupported attributes.");
  }
  const json::Value* asset = attrs.find("assetId");
  if (asset == nullptr || !asset->is_string()) {
    return document_error("A media node must identify a managed local asset.");
  }
  if (auto valid = database::validate_identifier(asset->as_string(), "asset"); !valid) return valid;
  const json::Value* src = attrs.find("src");
  if (src == nullptr || !src->is_string() || !src->as_string().starts_with(kAssetSourcePrefix) ||
      std::string_view(src->as_string()).substr(kAssetSourcePrefix.size()) != asset->as_string()) {
    return document_error("Media cannot reference remote URLs or local paths.");
  }
  const json::Value* title = attrs.find("title");
  if (title != nullptr && !title->is_null()) {
    if (!title->is_string() || utf8::count_scalars(title->as_string()) > 500 || !is_plain_text(title->as_string())) {
      return document_error("Media title must be bounded plain text.");
    }
  }
  for (std::string_view name : {"width", "height"}) {
    const json::Value* dimension = attrs.find(name);
    if (dimension != nullptr && !dimension->is_null() && !is_finite_dimension(*dimension)) {
      return document_error("Video dimensions must be between 1 and 10,000 pixels.");
    }
  }
  return {};
}

// Checks one atom and answers its replacement.
Result<json::Value> project_atom(const json::Object& node, std::string_view type, std::string_view parent,
                                 std::size_t index, std::int64_t version) {
  bool only_type_and_attrs = true;
  for (const auto& [key, value] : node) only_type_and_attrs = only_type_and_attrs && (key == "type" || key == "attrs");
  if (version != 3 || !only_type_and_attrs) {
    return document_error("Math and media atoms require rich schema 3 and only type/attrs properties.");
  }
  const bool position_ok = type == "inlineMath" ? (parent == "paragraph" || parent == "heading")
                                                : block_atom_parent_allows(parent, index);
  if (!position_ok) return document_error("Math or media is not valid at this document position.");
  const json::Value* attrs_value = node.find("attrs");
  const json::Object* attrs = attrs_value == nullptr ? nullptr : attrs_value->if_object();
  if (attrs == nullptr) return document_error("A math/media atom must have attributes.");
  if (type == "blockMath" || type == "inlineMath") {
    if (auto valid = validate_math_attributes(*attrs); !valid) return std::unexpected(valid.error());
    const json::Value* latex = attrs->find("latex");
    if (latex == nullptr || !latex->is_string()) return document_error("A math node must contain LaTeX source.");
    if (auto formula = validate_formula_source(latex->as_string()); !formula) {
      return fail("invalid_math", formula.error());
    }
    if (type == "blockMath") return paragraph_with_text("\\[" + latex->as_string() + "\\]");
    return text_node("\\(" + latex->as_string() + "\\)");
  }
  if (auto valid = validate_media_attributes(*attrs, type); !valid) return std::unexpected(valid.error());
  return paragraph_with_text(type == "audio" ? "[Audio]" : "[Video]");
}

// `size_change` gathers how much the compact form grows (or shrinks) with each replacement.
Result<void> project_rich_atoms(json::Value& node, std::string_view parent, std::size_t index, std::int64_t version,
                               bool& replaced, std::int64_t& size_change) {
  json::Object* object = node.if_object();
  if (object == nullptr) return {};
  const json::Value* type_value = object->find("type");
  const std::string type = type_value != nullptr && type_value->is_string() ? type_value->as_string() : std::string();
  if (is_atom(type)) {
    auto replacement = project_atom(*object, type, parent, index, version);
    if (!replacement) return std::unexpected(replacement.error());
    size_change += static_cast<std::int64_t>(json::write(*replacement).size()) -
                   static_cast<std::int64_t>(json::write(node).size());
    node = std::move(*replacement);
    replaced = true;
    return {};
  }
  json::Value* content = object->find("content");
  if (content == nullptr || !content->is_array()) return {};
  json::Array& children = content->as_array();
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (auto projected = project_rich_atoms(children[i], type, i, version, replaced, size_change); !projected) return projected;
  }
  return {};
}

}  // namespace

Result<ProjectedRichDocument> project_rich_document(const json::Value& document) {
  std::int64_t version = 1;
  const json::Value* attrs = document.find("attrs");
  const json::Value* declared = attrs != nullptr ? attrs->find("schemaVersion") : nullptr;
  if (declared != nullptr) {
    const auto integer = json_integer(*declared);
    if (!integer) return document_error("The rich-document version must be an integer.");
    if (*integer < 1 || *integer > 3) {
      return fail("unsupported_card_content",
                  "This rich-document version is not supported. Update Tamrel before editing it.");
    }
    version = *integer;
  }
  ProjectedRichDocument projection{document, false};
  if (version == 3) projection.document["attrs"].as_object().insert_or_assign("schemaVersion", json::Value(2));
  if (auto projected = project_rich_atoms(projection.document, "", 0, version, projection.replaced_atoms,
                                          projection.size_change);
      !projected) {
    return std::unexpected(projected.error());
  }
  return projection;
}

Result<json::Value> read_rich_document_version(const json::Value& document) {
  auto projection = project_rich_document(document);
  if (!projection) return std::unexpected(projection.error());
  return std::move(projection->document);
}

}  // namespace tamrel::cards
