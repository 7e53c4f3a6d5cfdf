// The small operations every renderer shares: HTML escaping, inline annotations written as HTML
// or Djot, metadata-block parsing, footnote numbering (alike in every format: by first reference,
// then unreferenced definitions in document order), the attribute look-ups renderers make on an
// element, closing of open containers, quoting, final clean-up, plain table rows, and the check
// that drops a rendering made stale by post-processing.
//
// None of them fails or keeps state between calls; all may run on any number of threads. Only
// check_postprocessor_rewrite changes its argument.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "morvane/types/extracted_document.h"
#include "morvane/types/internal_document.h"

namespace morvane {

// Replaces " & ' / < > with &quot; &amp; &#x27; &#x2f; &lt; &gt;; every other byte is copied.
std::string escape_html(std::string_view text);

// The text with its annotations: ordered by (start, end), each range narrowed to character
// boundaries inside the text; an annotation that overlaps or nests in an earlier one, or is
// empty after narrowing, gets no markup. Bold, italic and strikethrough become strong, em and del
// elements, a link an "a" element with class `class_prefix` + "link" and the escaped url.
std::string render_annotated_html(std::string_view text,
                                  const std::vector<TextAnnotation>& annotations,
                                  std::string_view class_prefix);
// The same ordering and narrowing, written as Djot inline markup over inline-normalised text.
std::string render_annotated_djot(std::string_view text,
                                  const std::vector<TextAnnotation>& annotations);

// Runs of spaces and line feeds become one space; control characters below 32 other than tab
// are dropped and do not end a run; nothing is escaped or trimmed.
std::string normalize_inline_text(std::string_view text);

// Calls `line` for each line of `text`: split at LF, a CR right before the LF dropped with it,
// no empty line after a final LF.
template <class Visit>
void for_each_line(std::string_view text, Visit&& line) {
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    const bool terminated = end != std::string_view::npos;
    if (!terminated) end = text.size();
    std::string_view segment = text.substr(from, end - from);
    if (terminated && segment.ends_with('\r')) segment.remove_suffix(1);
    line(segment);
    from = end + 1;
  }
}

using MetadataEntry = std::pair<std::string, std::string>;

// Splits a line at its first ":" into the trimmed key and value; nothing when there is no ":" or
// the key is empty.
std::optional<MetadataEntry> split_metadata_line(std::string_view line);
// The entries of a metadata block's text, one per "key: value" line, in line order.
std::vector<MetadataEntry> parse_metadata_entries(std::string_view text);

struct FootnoteNumbering {
  // (definition text, number) per assigned number, ascending from 1 without gaps.
  std::vector<std::pair<std::string, std::uint32_t>> definitions;
  // The number of each footnote_ref element (by element index) that received one.
  std::unordered_map<std::uint32_t, std::uint32_t> ref_numbers;
};

FootnoteNumbering number_footnotes(const InternalDocument& document);

std::optional<std::string_view> element_list_marker(const InternalElement& element);
std::optional<std::string_view> element_language(const InternalElement& element);
std::optional<std::string_view> element_title(const InternalElement& element);
// The "kind" attribute (possibly empty), or "note" when there is none.
std::string_view admonition_kind(const InternalElement& element);
// False exactly when the element carries the internal suppress-image-OCR marker.
bool image_ocr_render_allowed(const InternalElement& element);

enum class ContainerKind : std::uint8_t { List, Quote, Group };

// For a list_end, quote_end or group_end element, removes the topmost stack entry of the
// matching kind (wherever it stands) and returns true, found or not; for any other kind leaves
// the stack alone and returns false. `Entry` is a renderer's own stack entry with a `kind`
// member of type ContainerKind.
template <class Entry>
bool close_open_container(InternalElementKind kind, std::vector<Entry>& stack) {
  ContainerKind wanted;
  switch (kind) {
    case InternalElementKind::ListEnd: wanted = ContainerKind::List; break;
    case InternalElementKind::QuoteEnd: wanted = ContainerKind::Quote; break;
    case InternalElementKind::GroupEnd: wanted = ContainerKind::Group; break;
    default: return false;
  }
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (it->kind == wanted) {
      stack.erase(std::next(it).base());
      break;
    }
  }
  return true;
}

// Appends `text` unchanged at depth 0; otherwise each line with "> " repeated `depth` times
// before it and a line feed after it.
void write_quoted_lines(std::string& out, std::string_view text, std::size_t depth);

// Trailing white space removed, then exactly one line feed; the empty text when nothing is left.
std::string finish_with_newline(std::string_view rendering);

// Each row as its cells joined by one space and a line feed.
std::string write_plain_table_rows(const TableRows& rows);

// The plain text and the rendering of a result just before its post-processors ran.
struct RenderingSnapshot {
  std::string plain_text;
  std::string rendering;
};

// Drops `formatted_content` (with one "output_format" warning) when post-processing changed the
// plain text but left the rendering made from the old text in place.
void check_postprocessor_rewrite(ExtractedDocument& result,
                                 const std::optional<RenderingSnapshot>& snapshot);

}  // namespace morvane
