// Visual cue pages: which pages of a PDF are likely to hold a table, figure, chart or diagram,
// judged from the extracted text lines alone, so that material drawn from them can carry the
// page's rendered image as evidence. A page has a cue when a line starts with a caption word
// followed by a number ("Figure 3", "• Table 12", "Fig.7"), or when at least two rows of lines
// each hold three or more horizontally separated pieces (a grid). Coordinates may be anything,
// NaN and infinities included: such lines simply never line up. Pure; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tamrel::document_canonical {

// One extracted text line and its box in page space; y grows down the page, so y + height is
// the line's lower edge.
struct CueLine {
  std::string text;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

bool page_has_visual_cue(std::span<const CueLine> lines);

// The ascending page numbers whose lines show a cue. The map is consumed.
std::vector<std::uint64_t> collect_visual_cue_pages(std::map<std::uint64_t, std::vector<CueLine>>&& pages);

}  // namespace tamrel::document_canonical
