// The element list of the element-based result format, built from a finished result by one of
// three sources, tried in order: the retained internal document (element kinds and boxes kept),
// else the page records, else the document-wide content text, tables and images. Text without
// kinds is classified by the rules of content.h.
//
// Reads the result and never changes it; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "morvane/types/extracted_document.h"

namespace morvane {

std::vector<Element> build_element_list(const ExtractedDocument& document);

// Each row's cells joined by a tab and ended by a line feed, the whole trimmed at both ends.
std::string table_to_text(const Table& table);

// The shortest decimal that reads back as the same 32-bit float, in plain notation ("12",
// "10.5").
std::string format_font_size(float size);

// The steps of the three sources, each appending to `list`.
void elements_from_internal_document(std::vector<Element>& list, const InternalDocument& document,
                                     const std::optional<std::string>& title);
// Returns whether it emitted a narrative block.
bool elements_from_page_hierarchy(std::vector<Element>& list, const PageHierarchy& hierarchy,
                                  std::uint32_t page, const std::optional<std::string>& title);
void push_page_table_elements(std::vector<Element>& list, const PageContent& page_content,
                              const std::optional<std::string>& title);
void push_page_image_elements(std::vector<Element>& list, const PageContent& page_content,
                              const std::vector<ExtractedImage>& images,
                              const std::optional<std::string>& title);
void push_page_break_element(std::vector<Element>& list, std::uint32_t page,
                             const std::optional<std::string>& title);

}  // namespace morvane
