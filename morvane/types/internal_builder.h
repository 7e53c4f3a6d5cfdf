// InternalDocumentBuilder is how every extractor assembles its InternalDocument: it appends
// elements in document order, giving each its identifier (internal_element_id over kind name,
// text, page and the running element counter) and the current container depth; files tables and
// images in their side lists; turns headings into anchor slugs; finds display formulas in table
// cells; records footnote and comment references as label relationships for derivation to
// resolve; and caps the links a document keeps. build_internal_document hands the document out.
//
// No operation fails. Indices handed out stay valid: nothing is removed or reordered. A builder
// belongs to one extraction on one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/types/internal_document.h"

namespace morvane {

// The anchor of a heading: letters and digits in their full lower-case mapping, every run of
// other characters one "-", no leading "-" and one trailing "-" removed. "Hello, World!" gives
// "hello-world"; a text without letters or digits gives "".
std::string heading_slug(std::string_view text);

// A map holding exactly the one pair.
AttributeMap attribute_map_with(std::string_view key, std::string_view value);

TextAnnotation make_link_annotation(std::uint32_t start, std::uint32_t end, std::string url,
                                    std::optional<std::string> title);

// The Markdown pipe table of `rows` (empty for no rows or no cells): the first row as header,
// a separator line, then the other rows, each as wide as the widest row.
std::string table_markdown(const TableRows& rows);

// An element made outside a builder for push_built_element: no page, bbox, label, attributes or
// annotations, body layer, and the identifier for position 0 without page.
InternalElement standalone_internal_element(ElementKind kind, std::string text,
                                            std::uint16_t depth);

class InternalDocumentBuilder {
 public:
  explicit InternalDocumentBuilder(std::string_view source_format);

  // The document being built, for the parts no push operation fills (metadata, MIME type,
  // pages, OCR elements, diagrams, render switches, the layer or OCR fields of an element).
  InternalDocument& document() { return document_; }
  [[nodiscard]] const InternalDocument& document() const { return document_; }
  [[nodiscard]] std::uint16_t depth() const { return depth_; }
  [[nodiscard]] std::uint32_t element_counter() const { return counter_; }

  // Makes an element with the next identifier (advancing the counter) without storing it.
  InternalElement new_internal_element(ElementKind kind, std::string text, std::uint16_t depth,
                                       std::optional<std::uint32_t> page,
                                       std::optional<BoundingBox> bbox,
                                       std::optional<std::string> label);

  std::uint32_t push_element(ElementKind kind, std::string text,
                             std::optional<std::uint32_t> page, std::optional<BoundingBox> bbox,
                             std::vector<TextAnnotation> annotations,
                             std::optional<AttributeMap> attributes,
                             std::optional<std::string> label);
  // Depth is the larger of the builder's depth and level − 1; the label is heading_slug(text).
  std::uint32_t push_heading(std::uint8_t level, std::string text,
                             std::optional<std::uint32_t> page,
                             std::optional<BoundingBox> bbox = std::nullopt);
  // Files the table (with its Markdown), adds the display formulas of its cells to
  // table_formulas, and appends a table element that points at it.
  std::uint32_t push_table(TableRows rows, std::optional<std::uint32_t> page,
                           std::optional<BoundingBox> bbox = std::nullopt);
  std::uint32_t push_image(std::optional<std::string> description, ExtractedImage image,
                           std::optional<std::uint32_t> page,
                           std::optional<BoundingBox> bbox = std::nullopt);
  std::uint32_t push_slide(std::uint32_t number, std::optional<std::string> title,
                           std::optional<std::uint32_t> page);
  std::uint32_t push_formula(std::string text, std::optional<std::uint32_t> page,
                             std::optional<BoundingBox> bbox = std::nullopt);
  std::uint32_t push_code(std::string text, std::optional<std::string> language,
                          std::optional<std::uint32_t> page,
                          std::optional<BoundingBox> bbox = std::nullopt);
  // A code element without page or box.
  std::uint32_t push_code_block(std::string text, std::optional<std::string> language);
  std::uint32_t push_raw_block(std::string_view format, std::string content,
                               std::optional<std::uint32_t> page);
  std::uint32_t push_admonition(std::string_view kind, std::optional<std::string> title,
                                std::optional<std::uint32_t> page);
  std::uint32_t push_metadata_block(const std::vector<std::pair<std::string, std::string>>& entries,
                                    std::optional<std::uint32_t> page);
  // A reference element labelled `label`, then a footnote_reference relationship to the label.
  std::uint32_t push_footnote_ref(std::string text, std::string label,
                                  std::optional<std::uint32_t> page);
  std::uint32_t push_comment_ref(std::string text, std::string label,
                                 std::optional<std::uint32_t> page);
  std::uint32_t push_footnote_definition(std::string text, std::string label,
                                         std::optional<std::uint32_t> page);
  // A page break: empty text, no page, depth 0 whatever containers are open.
  std::uint32_t push_page_break();

  // Start markers stand at the current depth, then raise it; end markers lower it first (never
  // below 0), so a container's markers share a depth and its content lies one deeper. The depth
  // saturates at 65,535 rather than wrapping to 0. Nothing checks that ends match starts.
  std::uint32_t push_list_start(bool ordered);
  std::uint32_t push_list_end();
  std::uint32_t push_quote_start();
  std::uint32_t push_quote_end();
  std::uint32_t push_group_start(std::optional<std::string> label);
  std::uint32_t push_group_end();

  // Appends an element made beforehand, unchanged (its id is kept), and advances the counter.
  std::uint32_t push_built_element(InternalElement element);
  void push_relationship(std::uint32_t source, RelationshipTarget target, RelationshipKind kind);
  // Appends without checking for duplicates.
  void push_processing_warning(ProcessingWarning warning);
  void push_uri(ExtractedUri uri);
  // Replace one element's annotations or label; an index past the end changes nothing.
  void set_element_annotations(std::uint32_t element, std::vector<TextAnnotation> annotations);
  void set_element_label(std::uint32_t element, std::string label);
  // Moves another document's tables, images, links, elements and relationships behind this one's,
  // shifting its table, image and element indices; everything else of it is discarded.
  void append_document(InternalDocument other);

  friend InternalDocument build_internal_document(InternalDocumentBuilder builder);

 private:
  std::uint32_t append(InternalElement element);
  std::uint32_t push_reference(InternalElementKind kind, std::string text, std::string label,
                               std::optional<std::uint32_t> page);
  std::uint32_t push_marker(ElementKind kind);
  void raise_depth();
  void lower_depth();

  InternalDocument document_;
  std::uint32_t counter_ = 0;
  std::uint16_t depth_ = 0;
};

// Finishes the builder. An open container left at the end logs the warning "Unclosed
// containers: depth is N at build time" (target morvane::types::internal_builder) and the
// document is returned all the same, with no end markers added.
InternalDocument build_internal_document(InternalDocumentBuilder builder);

}  // namespace morvane
