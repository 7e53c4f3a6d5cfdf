// The small geometry and text helpers of the ruled-table rebuild: merging collinear pieces of a
// ruling, the distinct positions of a set of rulings, the reading-order text of a cell's
// fragments and its region, the test by which a rebuilt table picks the page elements it
// replaces, the word pairs that compare a table with those elements, and the test that tells a
// table element whose text only repeats its page's other text. Every float sort uses a total
// order and is stable, so NaN never breaks an ordering. Pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf_backend/elements/pdf_element.h"
#include "pdf_backend/parser/page_records.h"

namespace tamrel::pdf {

// A horizontal ruling has its y as position and its x extent as start..end; a vertical one its x
// as position and its y extent as start..end. Start ≤ end.
struct RulingSegment {
  double position = 0;
  double start = 0;
  double end = 0;
  friend bool operator==(const RulingSegment&, const RulingSegment&) = default;
};

// Drops segments with a non-finite value, sorts by position then start, and lets each segment
// join the most recently kept ruling within 1.5 of its position that reaches within 1.5 of its
// start. Rulings come out in ascending position.
std::vector<RulingSegment> merge_ruling_segments(std::span<const RulingSegment> segments);

// The same merge, giving up (nothing) as soon as more than `max_rulings` rulings are kept, so
// that a hostile page costs bounded work.
std::optional<std::vector<RulingSegment>> merge_ruling_segments_within(std::span<const RulingSegment> segments,
                                                                       std::size_t max_rulings);

// Positions sorted ascending; a position counts when it is the first or lies 4.0 or more above
// the last one counted. Non-finite positions are left out.
std::vector<double> distinct_ruling_positions(std::span<const RulingSegment> segments);

// The reading-order text of a cell: top to bottom, lines formed by y within half the larger
// height, a space between lines except after "-", a space inside a line where the gap exceeds
// 0.2 × max(font size, 1), white space collapsed.
std::string join_cell_text(std::span<const TextFragment> fragments);

struct CellRegion {
  PdfBox box;
  std::string text;
  friend bool operator==(const CellRegion&, const CellRegion&) = default;
};

// The box over the fragments and their joined text; nothing when the text is empty.
std::optional<CellRegion> cell_region_from_spans(std::span<const TextFragment> fragments);

// Whether a page element lies in a rebuilt table's box: never for an image or an element of
// another page; for a table element when its centre lies in the box (edges included) or it
// covers at least half of the box's area; for every other kind by the centre alone.
bool element_lies_in_region(const PdfElement& element, const PdfBox& region, std::uint32_t page_index);

using WordBigram = std::pair<std::string, std::string>;
using WordBigramSet = std::set<WordBigram>;

// Adds every pair of neighbouring words of `text` (maximal runs of letters and digits,
// lower-cased) to `target`.
void collect_word_bigrams(std::string_view text, WordBigramSet& target);

// The text's White_Space-separated pieces joined with single spaces.
std::string normalize_whitespace(std::string_view text);

// True when a table element's text only repeats `page_text` (the other elements of its page):
// its long cells (more than 11 characters) hold at least half of its characters, and those
// found verbatim in the page text hold more than 199 characters and at least 90 % of the long
// cells' characters.
bool table_text_shadows_page_text(std::string_view table_text, std::string_view page_text);

// A stable sort key comparison: y descending, then x ascending, by the total order of floats.
bool reads_before(const TextFragment& a, const TextFragment& b);

// The centre of a box lies in `region`, edges included.
bool centre_lies_in(const PdfBox& box, const PdfBox& region);

}  // namespace tamrel::pdf
