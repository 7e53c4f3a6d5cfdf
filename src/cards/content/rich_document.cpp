#include "cards/content/rich_document.h"

#include <array>
#include <optional>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "base/json/writer.h"
#include "base/utf8.h"
#include "cards/content/plain_text_rules.h"
#include "cards/content/rich_schema.h"
#include "cards/content/text_marks.h"
#include "database/identifiers.h"

namespace tamrel::cards {
namespace {

constexpr std::string_view kAssetSourcePrefix = "study-asset://";

std::unexpected<CommandError> document_error(std::string message) {
  return fail("invalid_card_document", std::move(message));
}
std::unexpected<CommandError> style_error(std::string message) { return fail("invalid_card_style", std::move(message)); }
std::unexpected<CommandError> image_error(std::string message) {
  return fail("invalid_image_reference", std::move(message));
}

// The node vocabulary of schema versions 1 and 2 with the attributes each type allows.
struct NodeType {
  std::string_view type;
  bool block;
  std::array<std::string_view, 6> attributes;  // empty entries unused
};

constexpr std::array<NodeType, 18> kNodeTypes{{
    {"doc", false, {"schemaVersion"}},
    {"paragraph", true, {"textAlign", "indent"}},
    {"heading", true, {"level", "textAlign", "indent"}},
    {"blockquote", true, {}},
    {"codeBlock", true, {"language"}},
    {"bulletList", true, {}},
    {"orderedList", true, {"start", "type"}},
    {"listItem", false, {}},
    {"taskList", true, {"mode"}},
    {"taskItem", false, {"checked", "itemId"}},
    {"table", true, {}},
    {"tableRow", false, {}},
    {"tableCell", false, {"colspan", "rowspan", "colwidth"}},
    {"tableHeader", false, {"colspan", "rowspan", "colwidth"}},
    {"image", true, {"assetId", "src", "alt", "title", "width", "height"}},
    {"horizontalRule", true, {}},
    {"text", false, {}},
    {"hardBreak", false, {}},
}};

const NodeType* find_node_type(std::string_view type) {
  for (const NodeType& node : kNodeTypes) {
    if (node.type == type) return &node;
  }
  return nullptr;
}

bool is_block_type(std::string_view type) {
  const NodeType* node = find_node_type(type);
  return node != nullptr && node->block;
}

std::string_view child_type(const json::Value& child) {
  const json::Value* type = child.find("type");
  return type != nullptr && type->is_string() ? std::string_view(type->as_string()) : std::string_view();
}

bool is_media_type(std::string_view type) { return type == "image" || type == "audio" || type == "video"; }

// The one budget walk: an explicit stack of (value, depth) pairs, never recursion. A container's
// members are pushed only when the values known so far (processed plus still on the stack) leave
// room for them, so the stack never holds more than the value budget. With `assets` it also
// collects the identities of media nodes; a media node without a valid identity ends the walk,
// unless `deferred_media_failure` is given: then the first such failure is kept there and the
// walk goes on with the budgets alone.
Result<void> walk_value_budget(const json::Value& root, std::set<std::string>* assets,
                               std::optional<CommandError>* deferred_media_failure = nullptr) {
  std::vector<std::pair<const json::Value*, std::size_t>> stack;
  stack.emplace_back(&root, 0);
  std::size_t processed = 0;
  while (!stack.empty()) {
    const auto [value, depth] = stack.back();
    stack.pop_back();
    if (depth > kRichDocumentMaxDepth || processed >= kRichDocumentMaxValues) {
      return document_error("The rich document exceeds its depth or node budget.");
    }
    if (assets != nullptr && value->is_object() && is_media_type(child_type(*value))) {
      std::optional<CommandError> failure;
      const json::Value* attrs = value->find("attrs");
      const json::Value* asset = attrs != nullptr ? attrs->find("assetId") : nullptr;
      if (asset == nullptr || !asset->is_string()) {
        failure = CommandError("invalid_card_document", "A managed asset has no identity.");
      } else if (auto valid = database::validate_identifier(asset->as_string(), "asset"); !valid) {
        failure = valid.error();
      } else {
        assets->insert(asset->as_string());
      }
      if (failure) {
        if (deferred_media_failure == nullptr) return std::unexpected(std::move(*failure));
        if (!deferred_media_failure->has_value()) *deferred_media_failure = std::move(failure);
      }
    }
    if (const std::string* text = value->if_string(); text != nullptr && text->size() > kRichDocumentMaxStringBytes) {
      return document_error("A rich-document string exceeds its byte budget.");
    }
    const std::size_t known = processed + stack.size() + 1;
    const std::size_t allowance = known >= kRichDocumentMaxValues ? 0 : kRichDocumentMaxValues - known;
    if (const json::Array* array = value->if_array()) {
      if (array->size() > allowance) return document_error("The rich document contains too many values.");
      for (const json::Value& element : *array) stack.emplace_back(&element, depth + 1);
    } else if (const json::Object* object = value->if_object()) {
      if (object->size() > allowance) return document_error("The rich document contains too many values.");
      for (const auto& [key, member] : *object) stack.emplace_back(&member, depth + 1);
    }
    ++processed;
  }
  return {};
}

Result<std::string> serialise_within_budget(const json::Value& document) {
  std::string serialised = json::write(document);
  if (serialised.size() > kRichDocumentMaxBytes) {
    return fail("card_content_too_large", "Each side must be smaller than 1 MB before managed assets.");
  }
  return serialised;
}

Result<void> validate_image_dimension(const json::Value* value, std::string_view name) {
  if (value == nullptr || value->is_null()) return {};
  if (!value->is_number()) return style_error(fmt::format("The image {} must be a number or null.", name));
  const double number = value->to_f64();
  if (!std::isfinite(number) || number < 1 || number > 10'000) {
    return style_error(fmt::format("The image {} must be between 1 and 10,000 pixels.", name));
  }
  return {};
}

Result<void> validate_table_span(const json::Value* value, std::string_view label) {
  if (value == nullptr || !value->is_integer()) return {};
  const auto span = json_integer(*value);
  if (!span || *span < 1 || *span > 64) {
    return document_error(fmt::format("The table {} must be between one and 64.", label));
  }
  return {};
}

Result<void> validate_column_widths(const json::Value* value) {
  if (value == nullptr || value->is_null()) return {};
  const json::Array* widths = value->if_array();
  if (widths == nullptr) return document_error("Table column widths must be a list or null.");
  bool valid = widths->size() <= 64;
  for (std::size_t i = 0; valid && i < widths->size(); ++i) {
    const auto width = json_integer((*widths)[i]);
    valid = width && *width >= 1 && *width <= 10'000;
  }
  if (!valid) return document_error("A table column width is outside the supported range.");
  return {};
}

Result<void> validate_image_attributes(const json::Object& attrs) {
  const json::Value* asset = attrs.find("assetId");
  if (asset == nullptr || !asset->is_string()) {
    return image_error("Every card image must refer to a locally imported image.");
  }
  if (auto valid = database::validate_identifier(asset->as_string(), "asset"); !valid) return valid;
  const json::Value* src = attrs.find("src");
  if (src == nullptr || !src->is_string() || !src->as_string().starts_with(kAssetSourcePrefix) ||
      std::string_view(src->as_string()).substr(kAssetSourcePrefix.size()) != asset->as_string()) {
    return image_error("The card image source does not match its local asset identifier.");
  }
  if (auto alt = validate_bounded_plain_text(attrs.find("alt"), 500, "image alternative text"); !alt) return alt;
  if (auto title = validate_bounded_plain_text(attrs.find("title"), 500, "image title"); !title) return title;
  if (auto width = validate_image_dimension(attrs.find("width"), "width"); !width) return width;
  return validate_image_dimension(attrs.find("height"), "height");
}

Result<void> validate_indent(const json::Value* value) {
  if (value == nullptr || value->is_null()) return {};
  const auto indent = json_integer(*value);
  if (!indent) return style_error("The card indentation level is invalid.");
  if (*indent < 0 || *indent > 6) return style_error("Card indentation must be between zero and six levels.");
  return {};
}

Result<void> validate_text_align(const json::Value* value) {
  if (value == nullptr || value->is_null()) return {};
  const std::string* align = value->if_string();
  if (align == nullptr) return style_error("The selected text alignment is invalid.");
  if (*align != "left" && *align != "right" && *align != "center" && *align != "justify") {
    return style_error("The card text alignment is invalid.");
  }
  return {};
}

Result<void> validate_node_attributes(const NodeType& node, const json::Value* attrs_value) {
  const std::string_view type = node.type;
  if (attrs_value == nullptr) {
    if (type == "image") return image_error("Every card image must refer to a locally imported image.");
    return {};
  }
  const json::Object* attrs = attrs_value->if_object();
  if (attrs == nullptr) return document_error("Card node attributes must be a JSON object.");
  for (const auto& [key, value] : *attrs) {
    bool allowed = false;
    for (std::string_view name : node.attributes) allowed = allowed || (!name.empty() && name == key);
    if (!allowed) {
      return document_error(fmt::format("The {} node contains an unsupported attribute: {}.", type, key));
    }
  }
  if (type == "heading") {
    const json::Value* level_value = attrs->find("level");
    const auto level = level_value != nullptr ? json_integer(*level_value) : std::nullopt;
    if (!level) return style_error("Every card heading must specify a valid heading level.");
    if (*level < 1 || *level > 4) return style_error("Card headings must use levels one through four.");
  }
  if (type == "image") {
    if (auto valid = validate_image_attributes(*attrs); !valid) return valid;
  }
  if (type == "paragraph" || type == "heading") {
    if (auto valid = validate_indent(attrs->find("indent")); !valid) return valid;
    if (auto valid = validate_text_align(attrs->find("textAlign")); !valid) return valid;
  }
  if (type == "taskList") {
    const json::Value* mode = attrs->find("mode");
    if (mode != nullptr && mode->is_string() && mode->as_string() != "answer_key" && mode->as_string() != "ordinary") {
      return document_error("The checklist mode is invalid.");
    }
  }
  if (type == "taskItem") {
    const json::Value* checked = attrs->find("checked");
    if (checked == nullptr || !checked->is_bool()) return document_error("Every checklist item must have a checked state.");
    const json::Value* item_id = attrs->find("itemId");
    if (item_id != nullptr && !item_id->is_null()) {
      if (!item_id->is_string()) return document_error("The checklist item identity is invalid.");
      if (auto valid = database::validate_identifier(item_id->as_string(), "checklist item"); !valid) return valid;
    }
  }
  if (type == "codeBlock") return validate_bounded_plain_text(attrs->find("language"), 100, "code language");
  if (type == "orderedList") {
    if (const json::Value* start_value = attrs->find("start")) {
      const auto start = json_integer(*start_value);
      if (!start) return document_error("The ordered-list start is invalid.");
      if (*start < 1 || *start > 1'000'000) return document_error("The ordered-list start is outside the supported range.");
    }
    return validate_bounded_plain_text(attrs->find("type"), 20, "ordered-list type");
  }
  if (type == "tableCell" || type == "tableHeader") {
    if (auto valid = validate_table_span(attrs->find("colspan"), "column span"); !valid) return valid;
    if (auto valid = validate_table_span(attrs->find("rowspan"), "row span"); !valid) return valid;
    return validate_column_widths(attrs->find("colwidth"));
  }
  return {};
}

Result<void> validate_text_node(const json::Object& node) {
  const json::Value* text = node.find("text");
  if (text == nullptr || !text->is_string()) return document_error("A text node is missing its text value.");
  if (utf8::count_scalars(text->as_string()) > kRichTextNodeMaxCharacters) {
    return fail("card_text_too_large", "A card text node is too large.");
  }
  if (node.contains("content")) return document_error("Text nodes cannot contain nested content.");
  const json::Value* marks = node.find("marks");
  if (marks == nullptr) return {};
  const json::Array* list = marks->if_array();
  if (list == nullptr) return document_error("Card text formatting must be represented as a list.");
  std::vector<std::string> seen;
  for (const json::Value& mark : *list) {
    auto type = validate_text_mark(mark);
    if (!type) return std::unexpected(type.error());
    for (const std::string& earlier : seen) {
      if (earlier == *type) return document_error("A text node contains the same formatting mark more than once.");
    }
    seen.push_back(std::move(*type));
  }
  bool subscript = false;
  bool superscript = false;
  for (const std::string& type : seen) {
    subscript = subscript || type == "subscript";
    superscript = superscript || type == "superscript";
  }
  if (subscript && superscript) return style_error("Text cannot be both subscript and superscript.");
  return {};
}

Result<void> validate_rich_node(const json::Value& node, std::size_t depth) {
  if (depth > kRichNodeMaxDepth) return document_error("The card document is nested too deeply.");
  const json::Object* object = node.if_object();
  if (object == nullptr) return document_error("Every card document node must be a JSON object.");
  const json::Value* type_value = object->find("type");
  if (type_value == nullptr || !type_value->is_string()) return document_error("A card document node is missing its type.");
  const std::string& type = type_value->as_string();
  const NodeType* node_type = find_node_type(type);
  if (node_type == nullptr) {
    return fail("unsupported_card_content", fmt::format("The card contains an unsupported content node: {}.", type));
  }
  for (const auto& [key, value] : *object) {
    if (key != "type" && key != "attrs" && key != "content" && key != "text" && key != "marks") {
      return document_error(fmt::format("The {} node contains an unsupported property: {}.", type, key));
    }
  }
  if (auto valid = validate_node_attributes(*node_type, object->find("attrs")); !valid) return valid;
  if (type == "text") {
    if (auto valid = validate_text_node(*object); !valid) return valid;
  } else {
    if (object->contains("text")) return document_error("Only text nodes may contain a text value.");
    if (object->contains("marks")) return document_error("Only text may contain formatting marks.");
  }
  const json::Value* content = object->find("content");
  const json::Array* children = nullptr;
  if (content != nullptr) {
    children = content->if_array();
    if (children == nullptr) return document_error("Card node content must be represented as a list.");
    for (const json::Value& child : *children) {
      if (auto valid = validate_rich_node(child, depth + 1); !valid) return valid;
    }
  }
  return validate_rich_content_model(type, children);
}

enum class ChildRule : unsigned char { AnyBlock, Inline, TextOnly, ListItems, TaskItems, Rows, Cells, ListItemBody, Leaf };

ChildRule child_rule(std::string_view type) {
  if (type == "paragraph" || type == "heading") return ChildRule::Inline;
  if (type == "codeBlock") return ChildRule::TextOnly;
  if (type == "bulletList" || type == "orderedList") return ChildRule::ListItems;
  if (type == "taskList") return ChildRule::TaskItems;
  if (type == "table") return ChildRule::Rows;
  if (type == "tableRow") return ChildRule::Cells;
  if (type == "listItem" || type == "taskItem") return ChildRule::ListItemBody;
  if (type == "image" || type == "horizontalRule" || type == "text" || type == "hardBreak") return ChildRule::Leaf;
  return ChildRule::AnyBlock;  // doc, blockquote, tableCell, tableHeader
}

bool child_allowed(ChildRule rule, std::string_view type) {
  switch (rule) {
    case ChildRule::AnyBlock:
    case ChildRule::ListItemBody:
      return is_block_type(type);
    case ChildRule::Inline:
      return type == "text" || type == "hardBreak";
    case ChildRule::TextOnly:
      return type == "text";
    case ChildRule::ListItems:
      return type == "listItem";
    case ChildRule::TaskItems:
      return type == "taskItem";
    case ChildRule::Rows:
      return type == "tableRow";
    case ChildRule::Cells:
      return type == "tableCell" || type == "tableHeader";
    case ChildRule::Leaf:
      return false;
  }
  return false;
}

void append_marker(std::string& buffer, std::string_view text) { buffer.append(text); }

}  // namespace

Result<std::string> check_rich_document_budget(const json::Value& document) {
  if (auto walked = walk_value_budget(document, nullptr); !walked) return std::unexpected(walked.error());
  return serialise_within_budget(document);
}

Result<BudgetedRichDocument> check_rich_document_budget_collecting_assets(const json::Value& document) {
  BudgetedRichDocument budgeted;
  std::set<std::string> assets;
  if (auto walked = walk_value_budget(document, &assets, &budgeted.asset_failure); !walked) {
    return std::unexpected(walked.error());
  }
  auto serialised = serialise_within_budget(document);
  if (!serialised) return std::unexpected(serialised.error());
  budgeted.serialised = std::move(*serialised);
  budgeted.assets.assign(assets.begin(), assets.end());
  return budgeted;
}

Result<std::vector<std::string>> validate_rich_document(const json::Value& document) {
  std::set<std::string> assets;
  if (auto walked = walk_value_budget(document, &assets); !walked) return std::unexpected(walked.error());
  return std::vector<std::string>(assets.begin(), assets.end());
}

Result<void> require_rich_document_root(const json::Value& document) {
  if (!document.is_object()) return document_error("The card editor content is invalid.");
  const json::Value* type = document.find("type");
  if (type == nullptr || !type->is_string() || type->as_string() != "doc") {
    return document_error("The card editor content is missing its document root.");
  }
  return validate_rich_node(document, 0);
}

Result<void> check_card_rich_document(const json::Value& document) {
  if (auto budget = check_rich_document_budget(document); !budget) return std::unexpected(budget.error());
  auto projection = read_rich_document_version(document);
  if (!projection) return std::unexpected(projection.error());
  return require_rich_document_root(*projection);
}

Result<void> validate_rich_content_model(std::string_view type, const json::Array* children) {
  const ChildRule rule = child_rule(type);
  bool valid = true;
  if (rule == ChildRule::Leaf) {
    valid = children == nullptr;
  } else {
    const bool may_be_empty = rule == ChildRule::Inline || rule == ChildRule::TextOnly;
    const std::size_t count = children == nullptr ? 0 : children->size();
    valid = may_be_empty || count > 0;
    for (std::size_t i = 0; valid && i < count; ++i) valid = child_allowed(rule, child_type((*children)[i]));
    if (valid && rule == ChildRule::ListItemBody) valid = child_type((*children)[0]) == "paragraph";
  }
  if (!valid) return document_error(fmt::format("The {} node contains invalid nested content.", type));
  return {};
}

Result<void> collect_rich_document_assets(const json::Value& value, std::set<std::string>& assets) {
  std::vector<const json::Value*> stack{&value};
  while (!stack.empty()) {
    const json::Value* current = stack.back();
    stack.pop_back();
    if (const json::Array* array = current->if_array()) {
      for (auto it = array->rbegin(); it != array->rend(); ++it) stack.push_back(&*it);
      continue;
    }
    const json::Object* object = current->if_object();
    if (object == nullptr) continue;
    if (child_type(*current) == "image") {
      const json::Value* attrs = object->find("attrs");
      const json::Value* asset = attrs != nullptr ? attrs->find("assetId") : nullptr;
      if (asset == nullptr || !asset->is_string()) {
        return image_error("A card image is missing its local asset identifier.");
      }
      if (auto valid = database::validate_identifier(asset->as_string(), "asset"); !valid) return valid;
      assets.insert(asset->as_string());
    }
    for (auto it = object->end(); it != object->begin();) {
      --it;
      stack.push_back(&it->second);
    }
  }
  return {};
}

void collect_rich_document_text(const json::Value& node, std::string& buffer) {
  const json::Object* object = node.if_object();
  if (object == nullptr) return;
  const std::string_view type = child_type(node);
  if (type == "text") {
    if (const json::Value* text = object->find("text"); text != nullptr && text->is_string()) {
      buffer.append(text->as_string());
    }
  } else if (type == "image") {
    append_marker(buffer, " [Image] ");
  } else if (type == "audio") {
    append_marker(buffer, " [Audio] ");
  } else if (type == "video") {
    append_marker(buffer, " [Video] ");
  } else if (type == "blockMath" || type == "inlineMath") {
    buffer.push_back(' ');
    const json::Value* attrs = object->find("attrs");
    if (const json::Value* latex = attrs != nullptr ? attrs->find("latex") : nullptr; latex != nullptr && latex->is_string()) {
      buffer.append(latex->as_string());
    }
    buffer.push_back(' ');
  } else if (type == "hardBreak" || type == "horizontalRule") {
    buffer.push_back(' ');
  }
  if (const json::Value* content = object->find("content"); content != nullptr && content->is_array()) {
    for (const json::Value& child : content->as_array()) collect_rich_document_text(child, buffer);
  }
  if (type == "paragraph" || type == "heading" || type == "listItem" || type == "taskItem" || type == "codeBlock" ||
      type == "tableCell" || type == "tableHeader") {
    buffer.push_back(' ');
  }
}

bool rich_document_has_content(const json::Value& document) {
  std::vector<const json::Value*> stack{&document};
  while (!stack.empty()) {
    const json::Value* node = stack.back();
    stack.pop_back();
    const std::string_view type = child_type(*node);
    if (type == "blockMath" || type == "inlineMath") return true;
    if (type == "text") {
      const json::Value* text = node->find("text");
      if (text != nullptr && text->is_string() && !utf8::is_white_space_only(text->as_string())) return true;
    }
    const json::Value* content = node->find("content");
    if (content != nullptr && content->is_array()) {
      for (const json::Value& child : content->as_array()) stack.push_back(&child);
    }
  }
  return false;
}

std::string rich_document_to_plain_text(const json::Value& document) {
  std::string collected;
  collect_rich_document_text(document, collected);
  return utf8::collapse_white_space(collected);
}

json::Value plain_text_to_rich_document(std::string_view text) {
  json::Array paragraphs;
  auto add_line = [&paragraphs](std::string_view line) {
    json::Object paragraph;
    paragraph.append_unchecked("type", "paragraph");
    if (!line.empty()) {
      json::Object text_node;
      text_node.append_unchecked("type", "text");
      text_node.append_unchecked("text", std::string(line));
      paragraph.append_unchecked("content", json::Array{json::Value(std::move(text_node))});
    }
    paragraphs.emplace_back(std::move(paragraph));
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    add_line(line);
    start = end + 1;
  }
  if (paragraphs.empty()) add_line({});
  json::Object document;
  document.append_unchecked("type", "doc");
  document.append_unchecked("content", std::move(paragraphs));
  return json::Value(std::move(document));
}

}  // namespace tamrel::cards
