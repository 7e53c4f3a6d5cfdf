// OutputFormat names the form of the main text content: one of the built-in formats, or a custom
// format name (any other text, kept and encoded unchanged). A plain value; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

class OutputFormat {
 public:
  enum class Kind : std::uint8_t { Plain, Markdown, Djot, Html, Json, Structured, Doctags, Custom };

  OutputFormat() = default;
  static OutputFormat plain() { return OutputFormat(Kind::Plain); }
  static OutputFormat markdown() { return OutputFormat(Kind::Markdown); }
  // A built-in name gives that format; any other text a custom format of that name.
  static OutputFormat from_name(std::string_view name);

  [[nodiscard]] Kind kind() const { return kind_; }
  // "plain", "markdown", ..., or the custom name.
  [[nodiscard]] std::string_view name() const;

  friend bool operator==(const OutputFormat&, const OutputFormat&) = default;

 private:
  explicit OutputFormat(Kind kind) : kind_(kind) {}

  Kind kind_ = Kind::Plain;
  std::string custom_name_;
};

}  // namespace morvane
