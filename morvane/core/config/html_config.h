// HTML options of the extraction configuration: the HTML-to-Markdown conversion options
// (`html_options`) and the styling of HTML output (`html_output`). The member initialisers of
// HtmlConversionOptions are the values the HTML conversion uses when a configuration holds no
// such record.
//
// Plain values: copies are deep; any thread may read a shared instance.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

struct HtmlPreprocessingConfig {
  enum class Preset : std::uint8_t { Minimal, Standard, Aggressive };
  bool enabled = true;
  Preset preset = Preset::Standard;
  bool remove_navigation = true;
  bool remove_forms = true;

  friend bool operator==(const HtmlPreprocessingConfig&, const HtmlPreprocessingConfig&) = default;
};

struct HtmlConversionOptions {
  enum class HeadingStyle : std::uint8_t { Underlined, Atx, AtxClosed };
  enum class ListIndentType : std::uint8_t { Spaces, Tabs };
  enum class HighlightStyle : std::uint8_t { DoubleEqual, Html, Bold, None };
  enum class WhitespaceMode : std::uint8_t { Normalized, Strict };
  enum class NewlineStyle : std::uint8_t { Spaces, Backslash };
  enum class CodeBlockStyle : std::uint8_t { Indented, Backticks, Tildes };
  enum class UrlEscapeStyle : std::uint8_t { Angle, Percent };
  enum class LinkStyle : std::uint8_t { Inline, Reference };
  enum class TargetFormat : std::uint8_t { Markdown, Djot, Plain };
  enum class TierStrategy : std::uint8_t { Auto, Tier2 };

  HeadingStyle heading_style = HeadingStyle::Atx;
  ListIndentType list_indent_type = ListIndentType::Spaces;
  std::uint64_t list_indent_width = 2;
  std::string bullets = "-*+";
  char32_t strong_em_symbol = U'*';
  bool escape_asterisks = false;
  bool escape_underscores = false;
  bool escape_misc = false;
  bool escape_ascii = false;
  std::string code_language;
  bool autolinks = true;
  bool default_title = false;
  bool br_in_tables = false;
  bool compact_tables = false;
  HighlightStyle highlight_style = HighlightStyle::DoubleEqual;
  bool extract_metadata = true;
  WhitespaceMode whitespace_mode = WhitespaceMode::Normalized;
  bool strip_newlines = false;
  bool wrap = false;
  std::uint64_t wrap_width = 80;
  bool convert_as_inline = false;
  std::string sub_symbol;
  std::string sup_symbol;
  NewlineStyle newline_style = NewlineStyle::Spaces;
  CodeBlockStyle code_block_style = CodeBlockStyle::Backticks;
  std::vector<std::string> keep_inline_images_in;
  HtmlPreprocessingConfig preprocessing;
  std::string encoding = "utf-8";
  bool debug = false;
  std::vector<std::string> strip_tags;
  std::vector<std::string> preserve_tags;
  bool skip_images = false;
  UrlEscapeStyle url_escape_style = UrlEscapeStyle::Angle;
  LinkStyle link_style = LinkStyle::Inline;
  // The converter's own target, distinct from the configuration's output format.
  TargetFormat output_format = TargetFormat::Markdown;
  bool include_document_structure = false;
  bool extract_images = false;
  std::uint64_t max_image_size = 5242880;
  bool capture_svg = false;
  bool infer_dimensions = true;
  std::optional<std::uint64_t> max_depth;
  std::vector<std::string> exclude_selectors;
  TierStrategy tier_strategy = TierStrategy::Auto;

  friend bool operator==(const HtmlConversionOptions&, const HtmlConversionOptions&) = default;
};

struct HtmlOutputConfig {
  enum class Theme : std::uint8_t { Default = 0, Vantor = 1, Dark = 2, Light = 3, Unstyled = 4 };
  std::optional<std::string> css;
  std::optional<std::filesystem::path> css_file;
  Theme theme = Theme::Default;
  std::string class_prefix;
  bool embed_css = false;

  friend bool operator==(const HtmlOutputConfig&, const HtmlOutputConfig&) = default;
};

}  // namespace morvane
