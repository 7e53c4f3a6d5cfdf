#include "morvane/extraction/doctags/doctags_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "morvane/core/extractor/interrupt.h"
#include "morvane/types/internal_builder.h"

namespace morvane {
namespace {

constexpr std::string_view kHeadingPrefix = "section_header_level_";
constexpr double kGridSize = 500.0;
constexpr std::string_view kStrayTextWarning =
    "Text appeared outside any recognised DocTags tag; it was kept as a plain paragraph, but the "
    "page, table or list structure it belonged to could not be reconstructed";

// The known tags besides the heading tags: the ones that open blocks or lists and count for
// nesting.
constexpr std::array<std::string_view, 16> kKnownTags = {
    "doctag",      "ordered_list",      "unordered_list",     "title",
    "text",        "caption",           "list_item",          "code",
    "formula",     "picture",           "otsl",               "footnote",
    "page_header", "page_footer",       "checkbox_selected",  "checkbox_unselected"};

constexpr std::array<std::string_view, 7> kCellTags = {"fcel", "ched", "rhed", "ecel",
                                                       "lcel", "ucel", "xcel"};

bool is_known_doctags_tag(std::string_view name) {
  if (name.starts_with(kHeadingPrefix)) return true;
  return std::find(kKnownTags.begin(), kKnownTags.end(), name) != kKnownTags.end();
}

bool is_cell_tag(std::string_view name) {
  return std::find(kCellTags.begin(), kCellTags.end(), name) != kCellTags.end();
}

bool is_language_tag(std::string_view name) {
  return name.size() >= 2 && name.front() == '_' && name.back() == '_';
}

bool is_accepted_tag(std::string_view name) {
  return name == "page_break" || is_cell_tag(name) || name == "nl" ||
         (name.size() >= 4 && name.starts_with("loc_")) || is_language_tag(name) ||
         is_known_doctags_tag(name);
}

enum class TokenKind : std::uint8_t { Open, Close, Text };

struct Token {
  TokenKind kind;
  std::string_view slice;  // the tag's name, or the text
};

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t run_start = 0;
  std::size_t position = 0;
  // The first '>' at or after the last '<' examined; reused while it still lies ahead, so that a
  // run of '<' before one distant '>' is not scanned again for each of them.
  std::size_t next_close = std::string_view::npos;
  bool close_searched = false;
  while (position < text.size()) {
    const std::size_t open = text.find('<', position);
    if (open == std::string_view::npos) break;
    if (!close_searched || (next_close != std::string_view::npos && next_close <= open)) {
      next_close = text.find('>', open + 1);
      close_searched = true;
    }
    if (next_close == std::string_view::npos) break;  // the rest of the input is text
    std::string_view name = text.substr(open + 1, next_close - open - 1);
    const bool closing = name.starts_with('/');
    if (closing) name.remove_prefix(1);
    if (!is_accepted_tag(name)) {
      position = open + 1;
      continue;
    }
    if (open > run_start) {
      tokens.push_back(Token{TokenKind::Text, text.substr(run_start, open - run_start)});
    }
    tokens.push_back(Token{closing ? TokenKind::Close : TokenKind::Open, name});
    position = next_close + 1;
    run_start = position;
  }
  if (run_start < text.size()) tokens.push_back(Token{TokenKind::Text, text.substr(run_start)});
  return tokens;
}

// The index of the closing tag matching the opening tag at `open`, or `limit` when there is none
// before it. Only known tags count for nesting.
std::size_t find_matching_close(const std::vector<Token>& tokens, std::size_t open,
                                std::size_t limit) {
  std::vector<std::string_view> stack{tokens[open].slice};
  for (std::size_t i = open + 1; i < limit; ++i) {
    const Token& token = tokens[i];
    if (token.kind == TokenKind::Text || !is_known_doctags_tag(token.slice)) continue;
    if (token.kind == TokenKind::Open) {
      stack.push_back(token.slice);
    } else if (token.slice == stack.back()) {
      stack.pop_back();
      if (stack.empty()) return i;
    }
  }
  return limit;
}

std::optional<double> location_value(const Token& token) {
  if (token.kind != TokenKind::Open || !token.slice.starts_with("loc_")) return std::nullopt;
  std::string_view number = token.slice.substr(4);
  const bool plus = number.starts_with('+');
  if (plus) number.remove_prefix(1);
  if (number.empty() || (plus && number.front() == '-')) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0.0 || value > kGridSize) return std::nullopt;
  return value;
}

// The box of the four location tokens at [begin, end), and how many tokens it used (0 or 4).
std::pair<std::optional<BoundingBox>, std::size_t> read_location_box(
    const std::vector<Token>& tokens, std::size_t begin, std::size_t end) {
  if (end - begin < 4) return {std::nullopt, 0};
  std::array<double, 4> values{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto value = location_value(tokens[begin + i]);
    if (!value) return {std::nullopt, 0};
    values[i] = *value;
  }
  const auto [left, top, right, bottom] = values;
  return {BoundingBox{left, kGridSize - bottom, right, kGridSize - top}, 4};
}

std::string collect_block_text(const std::vector<Token>& tokens, std::size_t begin,
                               std::size_t end) {
  std::string text;
  for (std::size_t i = begin; i < end; ++i) {
    if (tokens[i].kind == TokenKind::Text) text.append(tokens[i].slice);
  }
  return std::string(tamrel::utf8::trim_white_space(text));
}

std::uint8_t heading_level(std::string_view name) {
  while (name.starts_with(kHeadingPrefix)) name.remove_prefix(kHeadingPrefix.size());
  if (name.starts_with('+')) name.remove_prefix(1);
  std::uint8_t level = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), level);
  if (name.empty() || error != std::errc() || end != name.data() + name.size() || level == 0) {
    return 1;
  }
  return std::min<std::uint8_t>(level, 6);
}

std::optional<std::string> code_language(const std::vector<Token>& tokens, std::size_t begin,
                                         std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const Token& token = tokens[i];
    if (token.kind != TokenKind::Open || !is_language_tag(token.slice)) continue;
    std::string_view language = token.slice;
    while (language.starts_with('_')) language.remove_prefix(1);
    while (language.ends_with('_')) language.remove_suffix(1);
    if (!language.empty() && language != "unknown") return std::string(language);
  }
  return std::nullopt;
}

// A table being read holds views of the input: a merged cell refers to its origin's text rather
// than copying it, so merging never multiplies memory. The grid is counted as rows x widest row
// (padding included) and its text by the bytes it will hold once padded, and reading stops as
// soon as either passes the request's budget, before anything is materialised.
class OtslTableReader {
 public:
  explicit OtslTableReader(const SecurityLimits& limits) : limits_(limits) {}

  Result<TableRows> read(const std::vector<Token>& tokens, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const Token& token = tokens[i];
      if (token.kind != TokenKind::Open) continue;
      if (token.slice == "nl") {
        if (auto ended = end_row(); !ended) return std::unexpected(std::move(ended.error()));
        continue;
      }
      if (token.slice == "caption") break;
      if (!is_cell_tag(token.slice)) continue;
      std::string_view text;
      if (i + 1 < end && tokens[i + 1].kind == TokenKind::Text) {
        text = tamrel::utf8::trim_white_space(tokens[i + 1].slice);
        ++i;
      }
      const std::string_view cell = token.slice;
      if (cell == "lcel") {
        text = row_.empty() ? std::string_view() : row_.back();
      } else if (cell == "ucel" || (cell == "xcel" && row_.empty())) {
        text = cell_above(row_.size());
      } else if (cell == "xcel") {
        text = row_.back();
      }
      row_.push_back(text);
      row_bytes_ += text.size();
      if (auto counted = check_budget(rows_.size() + 1, std::max(width_, row_.size()),
                                      bytes_ + row_bytes_);
          !counted) {
        return std::unexpected(std::move(counted.error()));
      }
    }
    if (!row_.empty()) {
      if (auto ended = end_row(); !ended) return std::unexpected(std::move(ended.error()));
    }
    TableRows rows;
    rows.reserve(rows_.size());
    for (const auto& views : rows_) {
      std::vector<std::string>& row = rows.emplace_back();
      row.reserve(width_);
      for (const std::string_view text : views) row.emplace_back(text);
      row.resize(width_);
    }
    return rows;
  }

 private:
  std::string_view cell_above(std::size_t column) const {
    if (rows_.empty() || column >= rows_.back().size()) return {};
    return rows_.back()[column];
  }

  Result<void> end_row() {
    width_ = std::max(width_, row_.size());
    bytes_ += row_bytes_;
    rows_.push_back(std::move(row_));
    row_.clear();
    row_bytes_ = 0;
    return check_budget(rows_.size(), width_, bytes_);
  }

  Result<void> check_budget(std::uint64_t rows, std::uint64_t width, std::uint64_t bytes) const {
    const std::uint64_t cells = rows * width;
    if (cells > limits_.max_table_cells) {
      return std::unexpected(ExtractionError::security(
          SecurityViolation::too_many_cells(cells, limits_.max_table_cells)));
    }
    if (bytes > limits_.max_content_size) {
      return std::unexpected(ExtractionError::security(
          SecurityViolation::content_too_large(bytes, limits_.max_content_size)));
    }
    return {};
  }

  const SecurityLimits& limits_;
  std::vector<std::vector<std::string_view>> rows_;
  std::vector<std::string_view> row_;
  std::size_t width_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t row_bytes_ = 0;
};

class DocTagsReader {
 public:
  explicit DocTagsReader(const ExtractionConfig* config)
      : builder_("doctags"),
        config_(config),
        limits_(config != nullptr ? config->security_limits.value_or(SecurityLimits{})
                                  : SecurityLimits{}) {}

  Result<InternalDocument> read(std::string_view text) {
    const std::vector<Token> tokens = tokenize(text);
    std::optional<InterruptCounter> counter;
    if (config_ != nullptr) counter.emplace(*config_);
    std::size_t i = 0;
    while (i < tokens.size()) {
      if (counter) {
        if (auto go_on = counter->tick(); !go_on) return std::unexpected(std::move(go_on.error()));
      }
      const Token& token = tokens[i];
      if (token.kind == TokenKind::Text) {
        push_stray_text(token.slice);
      } else if (token.kind == TokenKind::Close) {
        if (token.slice == "ordered_list" || token.slice == "unordered_list") {
          builder_.push_list_end();
        }
      } else if (token.slice == "page_break") {
        builder_.push_page_break();
        ++page_;
        page_count_ = std::max(page_count_, page_);
      } else if (token.slice == "ordered_list" || token.slice == "unordered_list") {
        builder_.push_list_start(token.slice == "ordered_list");
      } else if (token.slice != "doctag" && is_known_doctags_tag(token.slice)) {
        const std::size_t close = find_matching_close(tokens, i, tokens.size());
        read_block(tokens, i, close);
        if (failure_) return std::unexpected(std::move(*failure_));
        i = close;
      }
      ++i;
    }
    return finish();
  }

 private:
  void push_stray_text(std::string_view text) {
    const std::string_view trimmed = tamrel::utf8::trim_white_space(text);
    if (trimmed.empty()) return;
    builder_.push_element(ElementKind::of(InternalElementKind::Paragraph), std::string(trimmed),
                          page_, std::nullopt, {}, std::nullopt, std::nullopt);
    if (!warned_) {
      builder_.push_processing_warning(
          ProcessingWarning{"doctags", std::string(kStrayTextWarning)});
      warned_ = true;
    }
  }

  void read_block(const std::vector<Token>& tokens, std::size_t open, std::size_t close) {
    const std::string_view name = tokens[open].slice;
    const auto [box, used] = read_location_box(tokens, open + 1, close);
    const std::size_t content_begin = open + 1 + used;
    std::size_t content_end = close;

    std::optional<BoundingBox> caption_box;
    std::string caption_text;
    for (std::size_t i = content_begin; i < close; ++i) {
      if (tokens[i].kind != TokenKind::Open || tokens[i].slice != "caption") continue;
      const std::size_t caption_close = find_matching_close(tokens, i, close);
      const auto [inner_box, inner_used] = read_location_box(tokens, i + 1, caption_close);
      caption_box = inner_box;
      caption_text = collect_block_text(tokens, i + 1 + inner_used, caption_close);
      content_end = i;
      break;
    }

    const std::optional<std::uint32_t> element =
        push_block_element(name, tokens, content_begin, content_end, box);
    if (failure_ || caption_text.empty()) return;
    const std::uint32_t caption =
        builder_.push_element(ElementKind::of(InternalElementKind::Paragraph),
                              std::move(caption_text), page_, caption_box, {}, std::nullopt,
                              std::nullopt);
    if (element) {
      builder_.push_relationship(caption, RelationshipTarget(*element), RelationshipKind::Caption);
    }
  }

  std::optional<std::uint32_t> push_block_element(std::string_view name,
                                                  const std::vector<Token>& tokens,
                                                  std::size_t begin, std::size_t end,
                                                  const std::optional<BoundingBox>& box) {
    const auto push = [&](InternalElementKind kind, std::string text) {
      return builder_.push_element(ElementKind::of(kind), std::move(text), page_, box, {},
                                   std::nullopt, std::nullopt);
    };
    const auto layered = [&](InternalElementKind kind, std::string text, ContentLayer layer) {
      const std::uint32_t index = push(kind, std::move(text));
      builder_.document().elements[index].content_layer = layer;
      return index;
    };
    if (name == "picture") {
      return builder_.push_image(std::nullopt, ExtractedImage{}, page_, box);
    }
    if (name == "otsl") {
      Result<TableRows> rows = OtslTableReader(limits_).read(tokens, begin, end);
      if (!rows) {
        failure_ = std::move(rows.error());
        return std::nullopt;
      }
      if (rows->empty()) return std::nullopt;
      return builder_.push_table(std::move(*rows), page_, box);
    }
    std::string text = collect_block_text(tokens, begin, end);
    if (name == "title") return push(InternalElementKind::Title, std::move(text));
    if (name.starts_with(kHeadingPrefix)) {
      return builder_.push_heading(heading_level(name), std::move(text), page_, box);
    }
    if (name == "list_item") {
      return builder_.push_element(ElementKind::list_item(false), std::move(text), page_, box, {},
                                   std::nullopt, std::nullopt);
    }
    if (name == "code") {
      return builder_.push_code(std::move(text), code_language(tokens, begin, end), page_, box);
    }
    if (name == "formula") return builder_.push_formula(std::move(text), page_, box);
    if (name == "footnote") {
      const std::uint32_t index =
          builder_.push_element(ElementKind::of(InternalElementKind::FootnoteDefinition),
                                std::move(text), page_, box, {}, std::nullopt, std::string());
      builder_.document().elements[index].content_layer = ContentLayer::Footnote;
      return index;
    }
    if (name == "page_header") {
      return layered(InternalElementKind::Paragraph, std::move(text), ContentLayer::Header);
    }
    if (name == "page_footer") {
      return layered(InternalElementKind::Paragraph, std::move(text), ContentLayer::Footer);
    }
    if (name == "checkbox_selected" || name == "checkbox_unselected") {
      const std::string_view mark = name == "checkbox_selected" ? "[x]" : "[ ]";
      return push(InternalElementKind::Paragraph,
                  text.empty() ? std::string(mark) : std::string(mark) + " " + text);
    }
    // "text" and a caption outside any block.
    return push(InternalElementKind::Paragraph, std::move(text));
  }

  InternalDocument finish() {
    InternalDocument document = build_internal_document(std::move(builder_));
    PageStructure structure;
    structure.total_count = page_count_;
    structure.unit_type = PageUnitType::Page;
    std::vector<PageInfo> pages;
    pages.reserve(page_count_);
    for (std::uint32_t number = 1; number <= page_count_; ++number) {
      PageInfo info;
      info.number = number;
      info.dimensions = PageDimensions{kGridSize, kGridSize};
      info.has_vector_graphics = false;
      pages.push_back(std::move(info));
    }
    structure.pages = std::move(pages);
    document.metadata.pages = std::move(structure);
    document.mime_type = "text/vnd.docling.doctags";
    return document;
  }

  InternalDocumentBuilder builder_;
  const ExtractionConfig* config_;
  SecurityLimits limits_;
  std::optional<ExtractionError> failure_;  // a table over budget ends the reading
  std::uint32_t page_ = 1;
  std::uint32_t page_count_ = 1;
  bool warned_ = false;
};

}  // namespace

Result<InternalDocument> parse_doctags(std::string_view text) {
  return DocTagsReader(nullptr).read(text);
}

Result<InternalDocument> parse_doctags(std::string_view text, const ExtractionConfig& config) {
  return DocTagsReader(&config).read(text);
}

}  // namespace morvane
