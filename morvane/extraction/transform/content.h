// Elements from text without structure (a page's text or a whole document's): list items found
// line by line, then headings, image placeholders and narrative paragraphs found block by block
// (blocks are separated by "\n\n"). Also the construction rule every producer of the element
// list follows and the content-derived element identifier.
//
// Classification is linear in the text size: each line's paragraph block is found among the
// precomputed "\n\n" positions and each block's list-like lines are counted once.
//
// Pure functions that append to the caller's list or sink; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/types/element.h"

namespace morvane {

// "elem-" and, in lower-case hexadecimal, (h(display name)·65599 + h(text))·65599 + h(page
// digits, or "1" when absent), wrapping 64-bit, h the fold h·31 + byte.
ElementId generate_element_id(ElementType type, std::string_view text,
                              std::optional<std::uint32_t> page);

// Receives the elements a producer makes, in order, and numbers them. The list form collects them;
// a streaming form handles each one as it comes, so a large text never holds its whole list.
class ElementSink {
 public:
  explicit ElementSink(std::size_t first_index = 0) : count_(first_index) {}
  virtual ~ElementSink() = default;
  ElementSink(const ElementSink&) = delete;
  ElementSink& operator=(const ElementSink&) = delete;

  // The index the next element gets.
  [[nodiscard]] std::size_t count() const { return count_; }
  void push(Element&& element) {
    ++count_;
    accept(std::move(element));
  }

 protected:
  virtual void accept(Element&& element) = 0;

 private:
  std::size_t count_;
};

// Appends to a list, numbering after the elements it already holds.
class ElementListSink final : public ElementSink {
 public:
  explicit ElementListSink(std::vector<Element>& list) : ElementSink(list.size()), list_(list) {}

 protected:
  void accept(Element&& element) override { list_.push_back(std::move(element)); }

 private:
  std::vector<Element>& list_;
};

// Appends an element by the common construction rule: element_index = the list length before
// it, filename = the document title, the identifier of its type, text and page.
void append_element(ElementSink& sink, ElementType type, std::string text,
                    std::optional<std::uint32_t> page, const std::optional<std::string>& title,
                    std::optional<BoundingBox> coordinates = std::nullopt,
                    AttributeMap additional = {});
void append_element(std::vector<Element>& list, ElementType type, std::string text,
                    std::optional<std::uint32_t> page, const std::optional<std::string>& title,
                    std::optional<BoundingBox> coordinates = std::nullopt,
                    AttributeMap additional = {});

void elements_from_text(ElementSink& sink, std::string_view text,
                        std::optional<std::uint32_t> page, const std::optional<std::string>& title);
void elements_from_text(std::vector<Element>& list, std::string_view text,
                        std::optional<std::uint32_t> page, const std::optional<std::string>& title);
// Text that holds no list lines.
void elements_from_blocks(ElementSink& sink, std::string_view text,
                          std::optional<std::uint32_t> page,
                          const std::optional<std::string>& title);
void elements_from_blocks(std::vector<Element>& list, std::string_view text,
                          std::optional<std::uint32_t> page,
                          const std::optional<std::string>& title);
// One narrative_text element per non-empty block of `text`.
void emit_narrative_blocks(ElementSink& sink, std::string_view text,
                           std::optional<std::uint32_t> page,
                           const std::optional<std::string>& title);
void emit_narrative_blocks(std::vector<Element>& list, std::string_view text,
                           std::optional<std::uint32_t> page,
                           const std::optional<std::string>& title);

}  // namespace morvane
