#define PCRE2_CODE_UNIT_WIDTH 8
#include "morvane/core/config/page.h"

#include <pcre2.h>

#include "base/utf8.h"
#include "morvane/core/log/log.h"

namespace morvane {
namespace {

constexpr std::string_view kPlaceholder = "{page_num}";
constexpr std::string_view kMetaCharacters = "#$&()*+-.?[\\]^{|}~";

void append_escaped(std::string& out, std::string_view segment) {
  for (const char c : segment) {
    if (kMetaCharacters.find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
}

}  // namespace

struct PageMarkerPattern::Compiled {
  explicit Compiled(pcre2_code* compiled) : code(compiled) {}
  ~Compiled() { pcre2_code_free(code); }
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;

  pcre2_code* code;
};

bool PageMarkerPattern::matches(std::string_view text) const {
  if (!compiled_) return false;
  pcre2_match_data* match_data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
  if (match_data == nullptr) return false;
  const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                             text.size(), 0, 0, match_data, nullptr);
  pcre2_match_data_free(match_data);
  // Negative results are "no match" and errors such as a subject that is not valid UTF-8.
  return rc >= 0;
}

PageMarkerPattern page_marker_pattern(std::string_view marker_format) {
  const std::string_view trimmed = tamrel::utf8::trim_white_space(marker_format);
  PageMarkerPattern pattern;
  std::string& source = pattern.source_;
  source = "^";
  std::size_t start = 0;
  while (true) {
    const auto at = trimmed.find(kPlaceholder, start);
    append_escaped(source, trimmed.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    source += "\\d+";
    start = at + kPlaceholder.size();
  }
  source += "$";

  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // UCP makes \d match every Unicode decimal digit; DOLLAR_ENDONLY keeps "$" from accepting a
  // trailing line feed.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &error_code,
                                   &error_offset, nullptr);
  if (code == nullptr) {
    if (log::enabled(log::Level::Warn)) {
      PCRE2_UCHAR reason[256];
      pcre2_get_error_message(error_code, reason, sizeof reason);
      log::emit(log::Level::Warn, "morvane::core::config::page",
                "page marker format could not be compiled; no text will be taken for a page marker",
                {log::field("reason", std::string_view(reinterpret_cast<const char*>(reason))),
                 log::field("pattern_bytes", source.size())});
    }
    return pattern;
  }
  pattern.compiled_ = std::make_shared<const PageMarkerPattern::Compiled>(code);
  return pattern;
}

}  // namespace morvane
