// Rebuilding the tables that a page draws as a lattice of ruling lines. From the page's straight
// segments and positioned fragments, find_ruled_tables finds groups of crossing rulings, lays a
// grid over each, finds merged cells from missing walls, drops every fragment into the cell
// holding its centre, splits the grid into bands at rows drawn across its full width, and keeps
// the bands that hold enough text in enough rows and columns. Geometry is compared exactly as the
// parser reports it (page points, y upward, no page rotation); there is no header detection.
//
// find_ruled_tables_within applies bounds first: a page over any of them costs bounded work and
// is answered with the name of the bound it passed. Under the bounds both functions give the same
// tables. Pure; any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_backend/elements/pdf_element.h"
#include "pdf_backend/parser/page_records.h"

namespace tamrel::pdf {

struct RuledTable {
  // Every row has the same number of cells; at least two rows and two columns.
  std::vector<std::vector<std::string>> rows;
  PdfBox box;  // y is the bottom edge
  friend bool operator==(const RuledTable&, const RuledTable&) = default;
};

struct RuledTableLimits {
  std::size_t segments = 200'000;
  std::size_t rulings = 2'048;  // merged rulings of each orientation
  std::size_t cells = 65'536;   // per grid
  std::size_t fragments = 100'000;
};

// The names a page over a bound is answered with.
inline constexpr std::string_view kSegmentsLimitName = "segments";
inline constexpr std::string_view kRulingsLimitName = "rulings";
inline constexpr std::string_view kCellsLimitName = "cells";
inline constexpr std::string_view kFragmentsLimitName = "fragments";

// Tables in component order and, within a component, from top to bottom; empty when nothing
// qualifies. Never fails.
std::vector<RuledTable> find_ruled_tables(std::span<const PageLineSegment> segments,
                                          std::span<const TextFragment> fragments);

std::expected<std::vector<RuledTable>, std::string_view> find_ruled_tables_within(
    std::span<const PageLineSegment> segments, std::span<const TextFragment> fragments,
    const RuledTableLimits& limits);

}  // namespace tamrel::pdf
