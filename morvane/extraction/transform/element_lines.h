// The one-line text form of an element that the command-line runner prints: element type,
// element id, page (or "-"), text, and the `additional` map as key=value pairs in key order joined
// by ";" (or "-"), separated by tabs. A backslash, tab or line feed inside the text, a key or a
// value is written "\\", "\t" or "\n", so each element stays on one line with five columns.
//
// Pure function appending to the caller's string; any thread.
#pragma once

#include <string>
#include <string_view>

#include "morvane/types/element.h"

namespace morvane {

void append_element_line(std::string& out, const Element& element);

// Appends `text` with a backslash, tab or line feed written "\\", "\t" or "\n", as the columns
// of an element line are written.
void append_escaped_field(std::string& out, std::string_view text);

}  // namespace morvane
