// Putting rebuilt ruled tables into a PDF document's element list. For every page,
// rebuild_ruled_tables asks the parser for the page's line segments and fragments, rebuilds the
// page's ruled tables and puts each table that the page's elements really contain (their word
// pairs cover at least 60 % of the table's) in place of those elements, at the place of the
// first element it replaces. Text of a replaced table element that lies outside the rebuilt
// tables and in no remaining element comes back as paragraphs. One info event
// "pdf_ruled_tables_rebuilt" reports the number of tables put in.
//
// A page over the work bounds (see RuledTableLimits) is left as it is and reported with one info
// event "pdf_ruled_tables_page_skipped". Runs on the caller's thread; it never fails: the worst
// outcome is the unchanged list.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "pdf_backend/elements/pdf_element.h"
#include "pdf_backend/parser/page_records.h"
#include "pdf_backend/ruled_tables/ruled_table_finder.h"

namespace tamrel::pdf {

class PdfDocument;

// Where the rebuild reads a page's geometry from (zero-based page index); a failure skips the page.
struct PageGeometrySource {
  std::function<std::expected<PageSegments, std::string>(std::uint32_t page_index, std::size_t limit)> segments;
  std::function<std::expected<std::vector<TextFragment>, std::string>(std::uint32_t page_index)> fragments;
};

// The parser's segments and the fragments of the native text path's default settings.
PageGeometrySource page_geometry_of(PdfDocument& document);

// The tables of one page as the rebuild sees them: nothing to do (fewer than two horizontal or
// two vertical segments, or a parser failure) gives an empty list, a page over a bound its name.
struct PageTablesOutcome {
  std::vector<RuledTable> tables;
  std::vector<TextFragment> fragments;
  std::optional<std::string_view> skipped_limit;
};
PageTablesOutcome find_page_ruled_tables(const PageGeometrySource& source, std::uint32_t page_index,
                                         const RuledTableLimits& limits = {});

// Replaces the elements of page `page_index` that `tables` cover; answers the number of tables put in.
std::size_t replace_page_elements(std::vector<PdfElement>& elements, std::uint32_t page_index,
                                  const std::vector<RuledTable>& tables, const std::vector<TextFragment>& fragments);

// `cancelled` is asked between pages; when it answers true the pages not yet done stay as they are.
std::vector<PdfElement> rebuild_ruled_tables(const PageGeometrySource& source, std::uint64_t page_count,
                                             std::vector<PdfElement> elements,
                                             const std::function<bool()>& cancelled = {},
                                             const RuledTableLimits& limits = {});

}  // namespace tamrel::pdf
