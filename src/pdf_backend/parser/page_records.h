// What the PDF parser reports of one page, independent of the library behind it: straight line
// segments and positioned text fragments. Every coordinate is in the page's own user space, in
// points, y growing upward, without the page's /Rotate applied and with the MediaBox origin kept
// as it is. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::pdf {

enum class SegmentOrientation : std::uint8_t { horizontal, vertical, diagonal };

struct PageLineSegment {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double line_width = 0;
  SegmentOrientation orientation = SegmentOrientation::diagonal;
  friend bool operator==(const PageLineSegment&, const PageLineSegment&) = default;
};

// One word-level run of text: the box runs from x to x + width and from y to y + height.
struct TextFragment {
  std::string text;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double font_size = 0;
  std::optional<std::string> font_name;
  friend bool operator==(const TextFragment&, const TextFragment&) = default;
};

struct PageSegments {
  std::vector<PageLineSegment> segments;
  std::uint64_t horizontal = 0;
  std::uint64_t vertical = 0;
  // True when the page draws more segments than the caller's limit; `segments` then holds only
  // the first `limit` of them.
  bool over_limit = false;
};

// The page's plain text (lines ended by a line feed, blocks separated by an empty line) and its
// fragments in extraction order.
struct PageText {
  std::string text;
  std::vector<TextFragment> fragments;
};

}  // namespace tamrel::pdf
