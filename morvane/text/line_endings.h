// Line-ending normalisation for the text-based extractors and the text classifier: every CR LF
// pair and every lone CR becomes one LF. A text without CR is handed back borrowed, uncopied.
//
// Pure function; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// The normalised form of a text: a view of the input when nothing changed, else an owned copy.
// Borrowed results must not outlive the input.
class NormalizedText {
 public:
  static NormalizedText borrowed(std::string_view text) { return NormalizedText(text); }
  static NormalizedText owned(std::string text) { return NormalizedText(std::move(text)); }

  [[nodiscard]] std::string_view text() const { return owned_ ? std::string_view(*owned_) : view_; }
  [[nodiscard]] bool is_borrowed() const { return !owned_.has_value(); }

 private:
  explicit NormalizedText(std::string_view view) : view_(view) {}
  explicit NormalizedText(std::string owned) : owned_(std::move(owned)) {}

  std::string_view view_;
  std::optional<std::string> owned_;
};

NormalizedText normalize_line_endings(std::string_view text);

}  // namespace morvane
