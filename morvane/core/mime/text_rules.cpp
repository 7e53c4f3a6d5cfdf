#include "morvane/core/mime/text_rules.h"

#include <algorithm>
#include <array>

#include "base/json/text_reader.h"
#include "base/utf8.h"
#include "morvane/core/mime/byte_order.h"
#include "morvane/core/mime/mime_detection.h"

namespace morvane {
namespace {

// Sorted, for binary search.
constexpr std::array<std::string_view, 48> kHtmlTagNames = {
    "a",      "b",      "blockquote", "body",   "br",     "button", "div",   "em",
    "figcaption", "figure", "footer", "form",   "h1",     "h2",     "h3",    "h4",
    "h5",     "h6",     "head",       "header", "hr",     "i",      "iframe", "img",
    "input",  "label",  "li",         "main",   "meta",   "nav",    "ol",    "option",
    "p",      "pre",    "script",     "select", "span",   "strong", "style", "table",
    "tbody",  "td",     "textarea",   "tfoot",  "th",     "thead",  "tr",    "ul"};

constexpr bool html_tags_sorted() {
  for (std::size_t i = 1; i < kHtmlTagNames.size(); ++i) {
    if (!(kHtmlTagNames[i - 1] < kHtmlTagNames[i])) return false;
  }
  return true;
}
static_assert(html_tags_sorted());

constexpr std::string_view kDocbook5Namespace = "http://docbook.org/ns/docbook";

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool ends_tag_name(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>';
}

std::string_view xml_rule(std::string_view text) {
  return detect_xml_dialect_mime(text).value_or("application/xml");
}

bool has_html_prologue(std::string_view text) {
  const std::string head = mime_bytes::ascii_lowered(
      tamrel::utf8::prefix_scalars(text, MimeDetectionLimits::kHtmlPrologueCharacters));
  return head.starts_with("<!doctype html") || head.starts_with("<html");
}

bool starts_with_known_html_tag(std::string_view text) {
  if (text.empty() || text[0] != '<') return false;
  std::size_t end = 1;
  while (end < text.size() && is_ascii_alnum(text[end])) ++end;
  if (end == text.size() || !ends_tag_name(text[end])) return false;
  const std::string name = mime_bytes::ascii_lowered(text.substr(1, end - 1));
  return std::binary_search(kHtmlTagNames.begin(), kHtmlTagNames.end(), std::string_view(name));
}

// Where the DOCTYPE declaration starting at `start` ends: the index of its closing '>' at
// bracket depth zero.
std::optional<std::size_t> doctype_close(std::string_view text, std::size_t start) {
  constexpr std::size_t kKeywordLength = 9;  // "<!DOCTYPE"
  std::size_t depth = 0;
  for (std::size_t i = start + kKeywordLength; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> find_xml_doctype(std::string_view text) {
  const auto start = text.find("<!DOCTYPE");
  if (start == std::string_view::npos) return std::nullopt;
  const auto close = doctype_close(text, start);
  if (!close) return std::nullopt;
  return text.substr(start, *close - start);
}

std::optional<std::string_view> xml_root_start_tag(std::string_view text) {
  // Skip processing instructions, comments and declarations.
  auto at = text.find('<');
  while (at != std::string_view::npos &&
         (text.substr(at).starts_with("<?") || text.substr(at).starts_with("<!"))) {
    std::optional<std::size_t> close;
    if (text.substr(at).starts_with("<!DOCTYPE")) {
      close = doctype_close(text, at);
    } else {
      const auto gt = text.find('>', at);
      if (gt != std::string_view::npos) close = gt;
    }
    if (!close) return std::nullopt;
    at = text.find('<', *close + 1);
  }
  if (at == std::string_view::npos) return std::nullopt;
  const auto tag_end = text.find('>', at);
  if (tag_end == std::string_view::npos) return std::nullopt;
  return text.substr(at, tag_end - at + 1);
}

std::string_view xml_tag_name(std::string_view tag) {
  std::size_t name_end = 1;
  while (name_end < tag.size() && !ends_tag_name(tag[name_end])) ++name_end;
  return tag.substr(1, name_end - 1);
}

std::optional<std::string_view> detect_xml_dialect_mime(std::string_view text) {
  if (const auto doctype = find_xml_doctype(text)) {
    if (doctype->find("//OASIS//DTD DocBook") != std::string_view::npos) {
      return "application/docbook+xml";
    }
    if (doctype->find("//NLM//DTD JATS") != std::string_view::npos ||
        doctype->find("//NLM//DTD Journal") != std::string_view::npos) {
      return "application/x-jats+xml";
    }
  }

  const auto root = xml_root_start_tag(text);
  if (!root) return std::nullopt;
  const std::string_view tag = *root;
  const std::string_view name = xml_tag_name(tag);
  std::string attribute = "xmlns=";
  if (const auto colon = name.find(':'); colon != std::string_view::npos) {
    attribute = "xmlns:" + std::string(name.substr(0, colon)) + "=";
  }
  const auto attribute_at = tag.find(attribute);
  if (attribute_at == std::string_view::npos) return std::nullopt;
  const std::size_t quote_at = attribute_at + attribute.size();
  if (quote_at >= tag.size() || (tag[quote_at] != '"' && tag[quote_at] != '\'')) {
    return std::nullopt;
  }
  const auto value_end = tag.find(tag[quote_at], quote_at + 1);
  if (value_end == std::string_view::npos) return std::nullopt;
  if (tag.substr(quote_at + 1, value_end - quote_at - 1) == kDocbook5Namespace) {
    return "application/docbook+xml";
  }
  return std::nullopt;
}

bool is_single_json_document(std::string_view text) {
  tamrel::json::TextReader reader(text);
  return reader.skip_value() && reader.finish();
}

std::string_view text_rules_mime(std::string_view text) {
  const std::string_view body = tamrel::utf8::trim_start(text);
  if ((body.starts_with('{') || body.starts_with('[')) && is_single_json_document(body)) {
    return "application/json";
  }
  if (body.starts_with("<?xml")) return xml_rule(body);
  if (has_html_prologue(body)) return "text/html";
  if (starts_with_known_html_tag(body)) return "text/html";
  if (body.starts_with('<')) return xml_rule(body);
  if (body.starts_with("%PDF")) return "application/pdf";
  return "text/plain";
}

}  // namespace morvane
