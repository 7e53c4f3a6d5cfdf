// A pull reader over XML text in memory (UTF-8). It reports every piece of markup as one event,
// with the byte range the piece occupies in the source: start tags, end tags and empty-element
// tags with their qualified names and raw attribute lists (values exactly as written, references
// not resolved), character data (never trimmed, no line-end folding), entity and character
// references as events of their own, CDATA sections, comments, the XML declaration, processing
// instructions, a document type declaration (one event; its internal subset is skipped, never
// read or expanded) and the end of input.
//
// The reader checks well-formedness as it goes: names, attribute syntax and duplicates, balanced
// tags, one root element, character references that name a valid character, and characters that
// XML allows. An end tag that does not match the open start tag, or has none, is an error. After
// an error the reader has advanced past the offending piece, so a loop that skips errors always
// reaches the end of input.
//
// Nothing is allocated per event; names, texts and attribute values are views into the source,
// which must outlive the reader. One reader is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::xml {

// A reader failure: the message and where it was found. text() gives the message followed by
// " at line L column C" (1-based; the column counts characters, not bytes).
struct XmlError {
  std::string message;
  std::size_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;

  [[nodiscard]] std::string text() const;
};

// Builds an XmlError at `offset` of `source`, with its line and column.
XmlError make_xml_error(std::string_view source, std::size_t offset, std::string message);

enum class XmlEventKind : std::uint8_t {
  StartTag,
  EndTag,
  EmptyTag,
  Text,
  Reference,  // entity or character reference; name() is the text between "&" and ";"
  CData,
  Comment,
  Declaration,  // the XML declaration; text() is what stands between "<?xml" and "?>"
  ProcessingInstruction,  // name() is the target, text() the data
  DocType,  // text() is what stands between "<!DOCTYPE" and the closing ">"
  EndOfInput,
};

struct XmlRawAttribute {
  std::string_view name;   // qualified name as written
  std::string_view value;  // between the quotes, as written
  std::size_t value_offset = 0;  // byte offset of the value in the source
};

struct XmlEvent {
  XmlEventKind kind = XmlEventKind::EndOfInput;
  std::string_view name;
  std::string_view text;
  std::size_t begin = 0;  // byte range of the whole piece in the source
  std::size_t end = 0;
};

class XmlPullReader {
 public:
  explicit XmlPullReader(std::string_view source);

  // The next event, or the error found at the current position (the reader has then moved on).
  // After EndOfInput every call returns EndOfInput again.
  std::expected<XmlEvent, XmlError> next();

  // The attributes of the last start or empty-element tag returned.
  [[nodiscard]] std::span<const XmlRawAttribute> attributes() const { return attributes_; }
  // Elements open after the last event (a start tag counts itself, an empty tag does not).
  [[nodiscard]] std::size_t depth() const { return open_.size(); }
  [[nodiscard]] std::string_view source() const { return source_; }

 private:
  std::expected<XmlEvent, XmlError> fail(std::size_t at, std::string message);
  std::expected<XmlEvent, XmlError> read_markup();
  std::expected<XmlEvent, XmlError> read_text();
  std::expected<XmlEvent, XmlError> read_reference();
  std::expected<XmlEvent, XmlError> read_start_tag();
  std::expected<XmlEvent, XmlError> read_end_tag();
  std::expected<XmlEvent, XmlError> read_comment();
  std::expected<XmlEvent, XmlError> read_cdata();
  std::expected<XmlEvent, XmlError> read_processing_instruction();
  std::expected<XmlEvent, XmlError> read_doctype();
  // Checks the attribute value at [begin, end) and returns the offset of a fault, or npos.
  std::expected<void, XmlError> check_attribute_value(std::size_t begin, std::size_t end);

  std::string_view source_;
  std::size_t pos_ = 0;
  bool root_seen_ = false;
  bool root_closed_ = false;
  bool finished_ = false;
  bool doctype_seen_ = false;
  bool markup_seen_ = false;  // anything but the XML declaration and a byte-order mark
  std::vector<std::string_view> open_;
  std::vector<XmlRawAttribute> attributes_;
};

// True for a character a name may start with (ASCII letters, "_", ":" and any non-ASCII).
bool is_xml_name_start_byte(unsigned char c);
bool is_xml_name_byte(unsigned char c);

// The text an entity or character reference stands for: a character reference ("#" and decimal
// digits, "#x" and hexadecimal digits) gives its character, the five predefined names give "<",
// ">", "&", "'" and '"', "nbsp" gives U+00A0; any other name, and a character reference that
// names no valid XML character, give the empty text. Nothing is ever expanded further.
std::string resolve_xml_entity(std::string_view name);

// The document type declaration cut out of `text`: the first "<!DOCTYPE" up to the ">" that
// closes it at bracket depth 0 (brackets counted, quotes not recognised). When there is none, or
// it is never closed, the result borrows `text`; otherwise it owns one string sized to the input.
class StrippedXml {
 public:
  [[nodiscard]] std::string_view text() const { return owned_ ? std::string_view(copy_) : view_; }
  [[nodiscard]] bool is_borrowed() const { return !owned_; }

 private:
  friend StrippedXml strip_xml_doctype(std::string_view text);
  std::string_view view_;
  std::string copy_;
  bool owned_ = false;
};
StrippedXml strip_xml_doctype(std::string_view text);

}  // namespace morvane::xml
