#include "morvane/text/line_endings.h"

#include <cstring>

namespace morvane {

NormalizedText normalize_line_endings(std::string_view text) {
  const void* first_cr = std::memchr(text.data(), '\r', text.size());
  if (text.empty() || first_cr == nullptr) return NormalizedText::borrowed(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r') {
      out.push_back(c);
      continue;
    }
    out.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return NormalizedText::owned(std::move(out));
}

}  // namespace morvane
