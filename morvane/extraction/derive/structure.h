// The tree form of an internal document: headings open sections that nest by depth, list, quote
// and group markers open containers, definition terms pair with the description that follows,
// and resolved relationships become edges between the nodes that stand for their elements.
//
// The build is iterative (explicit stacks), so nesting depth costs no call stack. It may move
// element texts and annotations into the nodes; formula texts are copied, since the formula merge
// still reads them. Runs on the caller's thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/types/document_structure.h"
#include "morvane/types/internal_document.h"

namespace morvane {

// The entries of a metadata block's text: one per non-blank trimmed line, split at its first ":"
// (trimmed key and value), or (line, "") for a line without ":".
std::vector<std::pair<std::string, std::string>> metadata_block_entries(std::string_view text);

DocumentStructure build_structure_from_elements(InternalDocument& document);

}  // namespace morvane
