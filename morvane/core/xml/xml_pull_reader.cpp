#include "morvane/core/xml/xml_pull_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

#include "base/utf8.h"

namespace morvane::xml {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_xml_char(char32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c <= 0xD7FF) return true;
  if (c < 0xE000) return false;
  if (c <= 0xFFFD) return true;
  return c >= 0x10000 && c <= 0x10FFFF;
}

// Byte classes of the character-data scan: 0 ordinary, 1 ends the text ('<' or '&'), 2 needs a
// closer look (control bytes, ']' and the start of a multi-byte sequence).
constexpr std::array<std::uint8_t, 256> kTextClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 2;
  table['\t'] = 0;
  table['\n'] = 0;
  table['\r'] = 0;
  table['<'] = 1;
  table['&'] = 1;
  table[']'] = 2;
  for (int c = 0x80; c < 0x100; ++c) table[c] = 2;
  return table;
}();

// The offset of the first character in [begin, end) that XML does not allow (or of a byte that
// starts no well-formed UTF-8 sequence), else npos.
std::size_t find_bad_char(std::string_view source, std::size_t begin, std::size_t end) {
  std::size_t p = begin;
  while (p < end) {
    const auto c = static_cast<unsigned char>(source[p]);
    if (c >= 0x20 && c < 0x80) {
      ++p;
      continue;
    }
    if (c < 0x80) {
      if (!is_xml_char(c)) return p;
      ++p;
      continue;
    }
    std::size_t q = p;
    const auto scalar = tamrel::utf8::decode_next(source.substr(0, end), q);
    if (!scalar || !is_xml_char(*scalar)) return p;
    p = q;
  }
  return kNpos;
}

bool starts_with_at(std::string_view source, std::size_t at, std::string_view prefix) {
  return source.size() - std::min(at, source.size()) >= prefix.size() &&
         source.compare(at, prefix.size(), prefix) == 0;
}

// The value of a character reference body ("#123" or "#x7B"), or nullopt when it is not one
// that names a valid character.
std::optional<char32_t> char_reference_value(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (!is_xml_char(value)) return std::nullopt;
  return static_cast<char32_t>(value);
}

// The end of the name that starts at `start`, or npos when no name starts there (a first byte
// that cannot start a name, or bytes that are not well-formed UTF-8).
std::size_t name_end(std::string_view source, std::size_t start) {
  if (start >= source.size() || !is_xml_name_start_byte(static_cast<unsigned char>(source[start]))) {
    return kNpos;
  }
  std::size_t p = start;
  bool ascii = true;
  while (p < source.size() && is_xml_name_byte(static_cast<unsigned char>(source[p]))) {
    ascii = ascii && static_cast<unsigned char>(source[p]) < 0x80;
    ++p;
  }
  if (!ascii && !tamrel::utf8::is_valid(source.substr(start, p - start))) return kNpos;
  return p;
}

}  // namespace

bool is_xml_name_start_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool is_xml_name_byte(unsigned char c) {
  return is_xml_name_start_byte(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string XmlError::text() const {
  return fmt::format("{} at line {} column {}", message, line, column);
}

XmlError make_xml_error(std::string_view source, std::size_t offset, std::string message) {
  offset = std::min(offset, source.size());
  const std::string_view before = source.substr(0, offset);
  const std::size_t line_start = before.rfind('\n');
  const std::size_t from = line_start == kNpos ? 0 : line_start + 1;
  XmlError error;
  error.message = std::move(message);
  error.offset = offset;
  error.line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  error.column = tamrel::utf8::count_scalars(before.substr(from)) + 1;
  return error;
}

std::string resolve_xml_entity(std::string_view name) {
  std::string out;
  if (!name.empty() && name[0] == '#') {
    if (const auto value = char_reference_value(name)) tamrel::utf8::append_scalar(out, *value);
    return out;
  }
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "apos") return "'";
  if (name == "quot") return "\"";
  if (name == "nbsp") return "\xC2\xA0";
  return out;
}

StrippedXml strip_xml_doctype(std::string_view text) {
  StrippedXml result;
  result.view_ = text;
  constexpr std::string_view kKeyword = "<!DOCTYPE";
  const std::size_t start = text.find(kKeyword);
  if (start == kNpos) return result;
  std::size_t depth = 0;
  for (std::size_t p = start + kKeyword.size(); p < text.size(); ++p) {
    const char c = text[p];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      result.copy_.reserve(text.size());
      result.copy_.append(text.substr(0, start));
      result.copy_.append(text.substr(p + 1));
      result.owned_ = true;
      return result;
    }
  }
  return result;
}

XmlPullReader::XmlPullReader(std::string_view source) : source_(source) {
  if (starts_with_at(source_, 0, "\xEF\xBB\xBF")) pos_ = 3;
}

std::expected<XmlEvent, XmlError> XmlPullReader::fail(std::size_t at, std::string message) {
  const std::size_t size = source_.size();
  pos_ = std::min(size, std::max(pos_ + 1, std::min(at, size)));
  if (pos_ >= size && open_.empty() && root_seen_) finished_ = true;
  return std::unexpected(make_xml_error(source_, at, std::move(message)));
}

std::expected<XmlEvent, XmlError> XmlPullReader::next() {
  if (finished_) return XmlEvent{XmlEventKind::EndOfInput, {}, {}, source_.size(), source_.size()};
  if (pos_ >= source_.size()) {
    if (!open_.empty() || !root_seen_) {
      open_.clear();
      finished_ = true;
      return std::unexpected(make_xml_error(source_, source_.size(), "unexpected end of input"));
    }
    finished_ = true;
    return XmlEvent{XmlEventKind::EndOfInput, {}, {}, source_.size(), source_.size()};
  }
  const char c = source_[pos_];
  if (c == '<') return read_markup();
  if (c == '&') return read_reference();
  return read_text();
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_text() {
  const std::size_t begin = pos_;
  const std::size_t size = source_.size();
  const auto* data = reinterpret_cast<const unsigned char*>(source_.data());
  std::size_t p = begin;
  while (p < size) {
    const std::uint8_t cls = kTextClass[data[p]];
    if (cls == 0) {
      ++p;
      continue;
    }
    if (cls == 1) break;
    const unsigned char b = data[p];
    if (b == ']') {
      if (starts_with_at(source_, p, "]]>")) {
        return fail(p, "']]>' is not allowed in character data");
      }
      ++p;
      continue;
    }
    if (b < 0x80) return fail(p, "invalid character");
    std::size_t q = p;
    const auto scalar = tamrel::utf8::decode_next(source_, q);
    if (!scalar || !is_xml_char(*scalar)) return fail(p, "invalid character");
    p = q;
  }
  const bool outside = !root_seen_ || root_closed_;
  if (outside) {
    for (std::size_t i = begin; i < p; ++i) {
      if (!is_space(data[i])) {
        return fail(i, root_closed_ ? "extra content after the root element"
                                    : "text before the root element");
      }
    }
  }
  pos_ = p;
  markup_seen_ = true;
  return XmlEvent{XmlEventKind::Text, {}, source_.substr(begin, p - begin), begin, p};
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_reference() {
  const std::size_t begin = pos_;
  const std::size_t size = source_.size();
  std::size_t p = begin + 1;
  if (p < size && source_[p] == '#') {
    ++p;
    if (p < size && source_[p] == 'x') ++p;
    while (p < size && std::isalnum(static_cast<unsigned char>(source_[p])) != 0) ++p;
    if (p >= size || source_[p] != ';') return fail(begin, "invalid character reference");
    const std::string_view name = source_.substr(begin + 1, p - begin - 1);
    if (!char_reference_value(name)) return fail(begin, "invalid character reference");
  } else {
    p = name_end(source_, p);
    if (p >= size || source_[p] != ';') return fail(begin, "invalid entity reference");
  }
  if (!root_seen_ || root_closed_) return fail(begin, "reference outside the root element");
  pos_ = p + 1;
  markup_seen_ = true;
  return XmlEvent{XmlEventKind::Reference, source_.substr(begin + 1, p - begin - 1), {}, begin,
                  pos_};
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_markup() {
  const std::size_t at = pos_;
  if (starts_with_at(source_, at, "<?")) return read_processing_instruction();
  if (starts_with_at(source_, at, "<!--")) return read_comment();
  if (starts_with_at(source_, at, "<![CDATA[")) return read_cdata();
  if (starts_with_at(source_, at, "<!DOCTYPE")) return read_doctype();
  if (starts_with_at(source_, at, "<!")) return fail(at, "invalid markup declaration");
  if (starts_with_at(source_, at, "</")) return read_end_tag();
  return read_start_tag();
}

std::expected<void, XmlError> XmlPullReader::check_attribute_value(std::size_t begin,
                                                                   std::size_t end) {
  std::size_t p = begin;
  while (p < end) {
    const std::size_t special = source_.substr(0, end).find_first_of("<&", p);
    const std::size_t stop = special == kNpos ? end : special;
    if (const std::size_t bad = find_bad_char(source_, p, stop); bad != kNpos) {
      return std::unexpected(make_xml_error(source_, bad, "invalid character"));
    }
    if (stop == end) return {};
    if (source_[stop] == '<') {
      return std::unexpected(
          make_xml_error(source_, stop, "'<' is not allowed in an attribute value"));
    }
    std::size_t q = stop + 1;
    const bool character = q < end && source_[q] == '#';
    if (character) {
      ++q;
      while (q < end && source_[q] != ';' && q - stop < 16) ++q;
    } else {
      if (q >= end || !is_xml_name_start_byte(static_cast<unsigned char>(source_[q]))) {
        return std::unexpected(make_xml_error(source_, stop, "invalid entity reference"));
      }
      while (q < end && is_xml_name_byte(static_cast<unsigned char>(source_[q]))) ++q;
    }
    if (q >= end || source_[q] != ';') {
      return std::unexpected(make_xml_error(
          source_, stop, character ? "invalid character reference" : "invalid entity reference"));
    }
    if (character && !char_reference_value(source_.substr(stop + 1, q - stop - 1))) {
      return std::unexpected(make_xml_error(source_, stop, "invalid character reference"));
    }
    p = q + 1;
  }
  return {};
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_start_tag() {
  const std::size_t begin = pos_;
  const std::size_t size = source_.size();
  attributes_.clear();
  std::size_t p = begin + 1;
  if (p >= size) return fail(size, "unexpected end of input");
  if (const std::size_t stop = name_end(source_, p); stop != kNpos) {
    p = stop;
  } else {
    return fail(p, "invalid element name");
  }
  const std::string_view name = source_.substr(begin + 1, p - begin - 1);
  if (root_closed_) return fail(begin, "extra content after the root element");
  while (true) {
    const std::size_t space_start = p;
    while (p < size && is_space(static_cast<unsigned char>(source_[p]))) ++p;
    if (p >= size) return fail(size, "unexpected end of input");
    if (source_[p] == '>' || source_[p] == '/') break;
    if (p == space_start) return fail(p, "whitespace is required between attributes");
    const std::size_t name_start = p;
    if (const std::size_t stop = name_end(source_, p); stop != kNpos) {
      p = stop;
    } else {
      return fail(p, "invalid attribute name");
    }
    const std::string_view attribute = source_.substr(name_start, p - name_start);
    while (p < size && is_space(static_cast<unsigned char>(source_[p]))) ++p;
    if (p >= size) return fail(size, "unexpected end of input");
    if (source_[p] != '=') return fail(p, fmt::format("attribute `{}` has no value", attribute));
    ++p;
    while (p < size && is_space(static_cast<unsigned char>(source_[p]))) ++p;
    if (p >= size) return fail(size, "unexpected end of input");
    const char quote = source_[p];
    if (quote != '"' && quote != '\'') return fail(p, "attribute value must be quoted");
    const std::size_t value_start = p + 1;
    const std::size_t close = source_.find(quote, value_start);
    if (close == kNpos) return fail(size, "unexpected end of input");
    if (auto checked = check_attribute_value(value_start, close); !checked) {
      const std::size_t at = checked.error().offset;
      pos_ = std::max(pos_ + 1, at);
      return std::unexpected(std::move(checked.error()));
    }
    for (const auto& earlier : attributes_) {
      if (earlier.name == attribute) {
        return fail(name_start, fmt::format("duplicate attribute `{}`", attribute));
      }
    }
    attributes_.push_back({attribute, source_.substr(value_start, close - value_start), value_start});
    p = close + 1;
  }
  const bool empty = source_[p] == '/';
  if (empty) {
    if (p + 1 >= size) return fail(size, "unexpected end of input");
    if (source_[p + 1] != '>') return fail(p, "expected '>' after '/'");
    ++p;
  }
  pos_ = p + 1;
  markup_seen_ = true;
  root_seen_ = true;
  if (empty) {
    if (open_.empty()) root_closed_ = true;
  } else {
    open_.push_back(name);
  }
  return XmlEvent{empty ? XmlEventKind::EmptyTag : XmlEventKind::StartTag, name, {}, begin, pos_};
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_end_tag() {
  const std::size_t begin = pos_;
  const std::size_t size = source_.size();
  std::size_t p = begin + 2;
  if (p >= size) return fail(size, "unexpected end of input");
  if (const std::size_t stop = name_end(source_, p); stop != kNpos) {
    p = stop;
  } else {
    return fail(p, "invalid element name");
  }
  const std::string_view name = source_.substr(begin + 2, p - begin - 2);
  while (p < size && is_space(static_cast<unsigned char>(source_[p]))) ++p;
  if (p >= size) return fail(size, "unexpected end of input");
  if (source_[p] != '>') return fail(p, "expected '>' to end the end tag");
  pos_ = p + 1;
  if (open_.empty()) {
    return std::unexpected(make_xml_error(source_, begin, fmt::format("unexpected end tag </{}>", name)));
  }
  const std::string_view expected = open_.back();
  open_.pop_back();
  if (open_.empty()) root_closed_ = true;
  if (expected != name) {
    return std::unexpected(make_xml_error(
        source_, begin, fmt::format("mismatched end tag: expected </{}>, found </{}>", expected, name)));
  }
  markup_seen_ = true;
  return XmlEvent{XmlEventKind::EndTag, name, {}, begin, pos_};
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_comment() {
  const std::size_t begin = pos_;
  const std::size_t body = begin + 4;
  const std::size_t dashes = source_.find("--", body);
  if (dashes == kNpos) return fail(source_.size(), "unexpected end of input");
  if (!starts_with_at(source_, dashes, "-->")) {
    return fail(dashes, "'--' is not allowed in a comment");
  }
  if (const std::size_t bad = find_bad_char(source_, body, dashes); bad != kNpos) {
    return fail(bad, "invalid character");
  }
  pos_ = dashes + 3;
  markup_seen_ = true;
  return XmlEvent{XmlEventKind::Comment, {}, source_.substr(body, dashes - body), begin, pos_};
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_cdata() {
  const std::size_t begin = pos_;
  const std::size_t body = begin + 9;
  if (!root_seen_ || root_closed_) return fail(begin, "CDATA section outside the root element");
  const std::size_t close = source_.find("]]>", body);
  if (close == kNpos) return fail(source_.size(), "unexpected end of input");
  if (const std::size_t bad = find_bad_char(source_, body, close); bad != kNpos) {
    return fail(bad, "invalid character");
  }
  pos_ = close + 3;
  return XmlEvent{XmlEventKind::CData, {}, source_.substr(body, close - body), begin, pos_};
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_processing_instruction() {
  const std::size_t begin = pos_;
  const std::size_t size = source_.size();
  std::size_t p = begin + 2;
  if (p >= size) return fail(size, "unexpected end of input");
  if (const std::size_t stop = name_end(source_, p); stop != kNpos) {
    p = stop;
  } else {
    return fail(p, "invalid processing instruction target");
  }
  const std::string_view target = source_.substr(begin + 2, p - begin - 2);
  const bool xml_name = target.size() == 3 && (target[0] | 0x20) == 'x' &&
                        (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
  const bool declaration = target == "xml" && !markup_seen_;
  if (xml_name && !declaration) {
    return fail(begin, target == "xml"
                           ? "XML declaration allowed only at the start of the document"
                           : "reserved processing instruction target");
  }
  std::size_t data = p;
  if (!starts_with_at(source_, p, "?>")) {
    if (p >= size) return fail(size, "unexpected end of input");
    if (!is_space(static_cast<unsigned char>(source_[p]))) {
      return fail(p, "whitespace is required after the processing instruction target");
    }
    while (data < size && is_space(static_cast<unsigned char>(source_[data]))) ++data;
  }
  const std::size_t close = source_.find("?>", p);
  if (close == kNpos) return fail(size, "unexpected end of input");
  data = std::min(data, close);
  if (const std::size_t bad = find_bad_char(source_, data, close); bad != kNpos) {
    return fail(bad, "invalid character");
  }
  pos_ = close + 2;
  markup_seen_ = true;
  if (declaration) {
    if (source_.substr(data, close - data).find("version") == kNpos) {
      return std::unexpected(
          make_xml_error(source_, begin, "XML declaration without a version"));
    }
    return XmlEvent{XmlEventKind::Declaration, target, source_.substr(data, close - data), begin,
                    pos_};
  }
  return XmlEvent{XmlEventKind::ProcessingInstruction, target, source_.substr(data, close - data),
                  begin, pos_};
}

std::expected<XmlEvent, XmlError> XmlPullReader::read_doctype() {
  const std::size_t begin = pos_;
  const std::size_t size = source_.size();
  const std::size_t body = begin + 9;
  if (root_seen_) return fail(begin, "document type declaration after the root element");
  if (doctype_seen_) return fail(begin, "a second document type declaration");
  std::size_t depth = 0;
  char quote = 0;
  for (std::size_t p = body; p < size; ++p) {
    const char c = source_[p];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      pos_ = p + 1;
      markup_seen_ = true;
      doctype_seen_ = true;
      return XmlEvent{XmlEventKind::DocType, {}, source_.substr(body, p - body), begin, pos_};
    }
  }
  return fail(size, "unexpected end of input");
}

}  // namespace morvane::xml
