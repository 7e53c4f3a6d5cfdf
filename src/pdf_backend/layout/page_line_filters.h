// Small page-level filters of the native PDF layout: split_marker_lines sets apart the lines
// made only of very short fragments in a smaller font than the body (page numbers, footnote
// marks) from the content lines; collect_baseline_gaps gathers the plausible distances between
// consecutive lines, from which the layout estimates the page's line spacing;
// build_page_render_assets turns the stored page images into canonical source assets of role
// "unit_render". Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document_canonical/canonical_document.h"
#include "pdf_backend/parser/page_records.h"

namespace tamrel::pdf {

struct PageTextLine {
  std::vector<TextFragment> fragments;
  double left = 0;      // smallest x of the fragments
  double right = 0;     // largest x + width
  double baseline = 0;  // y of the first fragment
  friend bool operator==(const PageTextLine&, const PageTextLine&) = default;
};

struct MarkerLineSplit {
  std::vector<PageTextLine> marker_lines;
  std::vector<PageTextLine> content_lines;
};

MarkerLineSplit split_marker_lines(const std::vector<PageTextLine>& lines, double body_font_size);

// Each earlier baseline minus the next one, kept only strictly between 0.5× and 3× `reference`.
std::vector<double> collect_baseline_gaps(const std::vector<PageTextLine>& lines, double reference);

struct PageRender {
  std::uint64_t unit_number = 0;
  std::string relative_path;
  std::string sha256;
  std::uint64_t byte_size = 0;
};

void build_page_render_assets(const std::vector<PageRender>& renders,
                              std::vector<document_canonical::CanonicalAsset>& assets);

}  // namespace tamrel::pdf
