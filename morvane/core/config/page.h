// The page-marker pattern: the compiled regular expression that recognises one page marker made
// from a PageConfig marker format ("<!-- PAGE 12 -->" for the default format), anchored at both
// ends and with any run of Unicode decimal digits in place of "{page_num}".
//
// A pattern is immutable once built; any number of threads may match with it at once, and copies
// share the compiled form.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace morvane {

class PageMarkerPattern {
 public:
  // True when the whole of `text` is one marker. Text that is not valid UTF-8 never matches.
  [[nodiscard]] bool matches(std::string_view text) const;
  // The regular expression's source, e.g. "^<!\-\- PAGE \d+ \-\->$".
  [[nodiscard]] const std::string& source() const { return source_; }
  // True for the pattern given for a format the engine refused to compile.
  [[nodiscard]] bool matches_nothing() const { return compiled_ == nullptr; }

 private:
  friend PageMarkerPattern page_marker_pattern(std::string_view marker_format);
  struct Compiled;

  std::string source_;
  std::shared_ptr<const Compiled> compiled_;
};

// Trims Unicode white space from both ends of `marker_format`, splits it at every "{page_num}",
// escapes each literal segment and joins the segments with a digit run. A format the engine cannot
// compile (for example one that is not valid UTF-8, or too long for the engine) gives a pattern
// that matches nothing, and one warning event says so.
PageMarkerPattern page_marker_pattern(std::string_view marker_format);

}  // namespace morvane
