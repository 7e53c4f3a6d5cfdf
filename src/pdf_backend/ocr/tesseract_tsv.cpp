#include "pdf_backend/ocr/tesseract_tsv.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

#include "base/utf8.h"

namespace tamrel::pdf {
namespace {

constexpr std::size_t kFieldCount = 12;

// Decimal digits after an optional sign; fails on anything else or on overflow.
template <class Integer>
std::optional<Integer> parse_integer(std::string_view field, bool allow_minus) {
  bool negative = false;
  if (!field.empty() && (field.front() == '+' || (allow_minus && field.front() == '-'))) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  if (field.empty()) return std::nullopt;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  if (negative) {
    // Parse with the sign so that the most negative value fits.
    std::string signed_text = "-";
    signed_text.append(field);
    Integer value{};
    const auto [end, error] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
    if (error != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
    return value;
  }
  Integer value{};
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

std::int64_t parse_number_or_zero(std::string_view field) {
  return parse_integer<std::int64_t>(field, true).value_or(0);
}

std::optional<OcrPixelBounds> parse_box(std::string_view left, std::string_view top, std::string_view width,
                                        std::string_view height) {
  const auto l = parse_integer<std::uint32_t>(left, false);
  const auto t = parse_integer<std::uint32_t>(top, false);
  const auto w = parse_integer<std::uint32_t>(width, false);
  const auto h = parse_integer<std::uint32_t>(height, false);
  if (!l || !t || !w || !h || *w == 0 || *h == 0) return std::nullopt;
  constexpr std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
  if (*l > max - *w || *t > max - *h) return std::nullopt;
  return OcrPixelBounds{*l, *t, *l + *w, *t + *h};
}

std::optional<double> parse_confidence(std::string_view field) {
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0 || value > 100) return std::nullopt;
  if (value == 0) value = 0;  // negative zero counts as 0
  return value / 100;
}

}  // namespace

std::vector<OcrLine> parse_tesseract_tsv_lines(std::string_view output) {
  std::vector<OcrLine> lines;
  std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> previous_key;
  bool header = true;
  std::size_t row_start = 0;
  while (row_start < output.size()) {
    std::size_t row_end = output.find('\n', row_start);
    const bool last = row_end == std::string_view::npos;
    if (last) row_end = output.size();
    std::string_view row = output.substr(row_start, row_end - row_start);
    row_start = row_end + 1;
    if (!last && !row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (header) {
      header = false;
      continue;
    }
    std::array<std::string_view, kFieldCount> fields;
    std::size_t count = 0;
    std::string_view rest = row;
    while (count + 1 < kFieldCount) {
      const std::size_t tab = rest.find('\t');
      if (tab == std::string_view::npos) break;
      fields[count++] = rest.substr(0, tab);
      rest.remove_prefix(tab + 1);
    }
    if (count + 1 != kFieldCount) continue;
    fields[count] = rest;
    if (fields[0] != "5") continue;
    const std::string_view text = utf8::trim_white_space(fields[11]);
    if (text.empty()) continue;

    const std::int64_t block = parse_number_or_zero(fields[2]);
    const std::int64_t paragraph = parse_number_or_zero(fields[3]);
    const std::int64_t line_number = parse_number_or_zero(fields[4]);
    const auto bounds = parse_box(fields[6], fields[7], fields[8], fields[9]);
    const auto confidence = parse_confidence(fields[10]);
    const auto key = std::make_tuple(block, paragraph, line_number);

    if (previous_key == key && !lines.empty()) {
      OcrLine& line = lines.back();
      line.text += ' ';
      line.text.append(text);
      if (line.bounds && bounds) {
        line.bounds = OcrPixelBounds{std::min(line.bounds->left, bounds->left), std::min(line.bounds->top, bounds->top),
                                     std::max(line.bounds->right, bounds->right),
                                     std::max(line.bounds->bottom, bounds->bottom)};
      } else {
        line.bounds.reset();
      }
      if (line.confidence && confidence) line.confidence = std::min(*line.confidence, *confidence);
      else line.confidence.reset();
    } else {
      if (lines.size() >= kMaximumOcrLines) return {};
      lines.push_back(OcrLine{std::string(text), bounds, std::to_string(block) + ":" + std::to_string(paragraph),
                              confidence});
    }
    previous_key = key;
  }
  return lines;
}

}  // namespace tamrel::pdf
