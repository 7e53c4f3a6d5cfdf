// The small records that both the internal document and the extraction result use: page boxes,
// content layers, inline text annotations, relationship kinds, attribute maps, processing
// warnings, links and formulas.
//
// Plain values; any thread may use its own. push_processing_warning_once works on a list that
// belongs to one extraction and takes no lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "morvane/types/attribute_map.h"

namespace morvane {

// A rectangle on a page, in the page's own units.
struct BoundingBox {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;

  friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

// Where an element or node sits: the body text first, then the page furniture and footnotes.
enum class ContentLayer : std::uint8_t { Body, Header, Footer, Footnote };
std::string_view content_layer_name(ContentLayer layer);  // "body", "header", ...

enum class RelationshipKind : std::uint8_t {
  FootnoteReference,
  CitationReference,
  InternalLink,
  Caption,
  Label,
  TocEntry,
  CrossReference,
};
std::string_view relationship_kind_name(RelationshipKind kind);  // "footnote_reference", ...

// The inline formatting kinds of a TextAnnotation, in their declared order.
namespace annotation {
struct Bold { friend bool operator==(Bold, Bold) = default; };
struct Italic { friend bool operator==(Italic, Italic) = default; };
struct Underline { friend bool operator==(Underline, Underline) = default; };
struct Strikethrough { friend bool operator==(Strikethrough, Strikethrough) = default; };
struct Code { friend bool operator==(Code, Code) = default; };
struct Subscript { friend bool operator==(Subscript, Subscript) = default; };
struct Superscript { friend bool operator==(Superscript, Superscript) = default; };
struct Link {
  std::string url;
  std::optional<std::string> title;
  friend bool operator==(const Link&, const Link&) = default;
};
struct Highlight { friend bool operator==(Highlight, Highlight) = default; };
struct Color {
  std::string value;
  friend bool operator==(const Color&, const Color&) = default;
};
struct FontSize {
  std::string value;
  friend bool operator==(const FontSize&, const FontSize&) = default;
};
struct Custom {
  std::string name;
  std::string value;
  friend bool operator==(const Custom&, const Custom&) = default;
};
}  // namespace annotation

using AnnotationKind =
    std::variant<annotation::Bold, annotation::Italic, annotation::Underline,
                 annotation::Strikethrough, annotation::Code, annotation::Subscript,
                 annotation::Superscript, annotation::Link, annotation::Highlight,
                 annotation::Color, annotation::FontSize, annotation::Custom>;

// Inline formatting over the byte range [start, end) of a text. The offsets come from
// extractors and are not guaranteed to lie inside the text or on character boundaries; every
// reader clamps them.
struct TextAnnotation {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  AnnotationKind kind;

  friend bool operator==(const TextAnnotation&, const TextAnnotation&) = default;
};

// A non-fatal problem recorded in a result.
struct ProcessingWarning {
  std::string source;
  std::string message;

  friend bool operator==(const ProcessingWarning&, const ProcessingWarning&) = default;
};

// Appends `warning` unless the list already holds one with the same source and message (exact
// bytes), so each distinct problem is reported once, where it first occurred.
void push_processing_warning_once(std::vector<ProcessingWarning>& warnings,
                                  ProcessingWarning warning);

enum class UriKind : std::uint8_t { Hyperlink, Image, Anchor, Citation, Reference, Email };

// A link, image reference or address found in a document.
struct ExtractedUri {
  std::string url;
  std::optional<std::string> label;
  std::optional<std::uint32_t> page;
  UriKind kind = UriKind::Hyperlink;

  friend bool operator==(const ExtractedUri&, const ExtractedUri&) = default;
};

struct Formula {
  std::string latex;
  std::optional<BoundingBox> bbox;
  std::optional<std::uint32_t> page;

  friend bool operator==(const Formula&, const Formula&) = default;
};

}  // namespace morvane
