// Percent-escapes ("%2F") in paths and URIs, and the hexadecimal digits they and other texts
// use. One decoder serves every caller; what a malformed escape means ("%", "%4", "%g0") is the
// caller's rule: a file asset path refuses it, a file URI keeps it as literal text.
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

// The value of a hexadecimal digit (either case), or -1.
int hex_digit_value(char c);

enum class MalformedEscape { refuse, keep_as_text };

// Decodes each %XY escape once. A malformed escape gives nullopt (refuse) or stays as it is
// (keep_as_text, which always answers a text).
std::optional<std::string> percent_decode(std::string_view text, MalformedEscape malformed);

}  // namespace tamrel
