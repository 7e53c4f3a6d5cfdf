// The plain-text rendering of an internal document: the readable text of the body in document
// order with light layout (blank lines between blocks, two-space indentation by depth, list
// markers the source gave), then the footnote and comment definitions and a list of the PDF
// annotations. Every result's `content` is this text; it has no trailing white space.
//
// Pure functions of a read-only document; any number of threads at once.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/types/internal_document.h"

namespace morvane {

std::string render_plain_text(const InternalDocument& document);

// Each pair as key, ": " and value, in the pairs' order.
std::vector<std::string> format_attribute_pairs(
    const std::vector<std::pair<std::string_view, std::string_view>>& pairs);

}  // namespace morvane
