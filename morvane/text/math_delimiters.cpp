#include "morvane/text/math_delimiters.h"

#include "base/utf8.h"

namespace morvane {

bool contains_unescaped(std::string_view text, std::string_view needle) {
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(needle, from);
    if (at == std::string_view::npos) return false;
    if (at == 0 || text[at - 1] != '\\') return true;
    from = at + 1;
  }
}

std::string_view strip_math_delimiters(std::string_view formula) {
  const std::string_view trimmed = tamrel::utf8::trim_white_space(formula);
  const std::size_t n = trimmed.size();
  if (n > 4) {
    if (trimmed.starts_with("$$") && trimmed.ends_with("$$")) {
      const std::string_view inner = trimmed.substr(2, n - 4);
      if (!contains_unescaped(inner, "$$")) return tamrel::utf8::trim_white_space(inner);
    } else if (trimmed.starts_with("\\[") && trimmed.ends_with("\\]")) {
      const std::string_view inner = trimmed.substr(2, n - 4);
      if (!contains_unescaped(inner, "\\[") && !contains_unescaped(inner, "\\]")) {
        return tamrel::utf8::trim_white_space(inner);
      }
    }
  } else if (n < 3) {
    return trimmed;
  }
  if (trimmed.starts_with('$') && trimmed.ends_with('$')) {
    const std::string_view inner = trimmed.substr(1, n - 2);
    if (!contains_unescaped(inner, "$")) return tamrel::utf8::trim_white_space(inner);
  }
  return trimmed;
}

}  // namespace morvane
