// The DocTags reader: turns DocTags markup (one tag per document element, four location tokens
// on a 500 x 500 grid per page, page_break between pages, OTSL cell tokens for tables) into an
// InternalDocument with source format "doctags", MIME type "text/vnd.docling.doctags" and one
// page more than it has page breaks.
//
// What it cannot place it keeps as text, reporting stray text once with a "doctags" warning. Its
// one failure from the input itself is a table over the request's security limits: more than
// `max_table_cells` cells (rows x widest row, merged cells included) or more than
// `max_content_size` bytes of cell text answer the library's Security error, before the table is
// built. Tokens are slices of the input, every block is scanned once and the
// walk jumps past it, so the work is linear in the input however the tags nest. A reader
// belongs to one extraction on one thread.
#pragma once

#include <string_view>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/types/internal_document.h"

namespace morvane {

// The reading with the standard security limits and no deadline.
Result<InternalDocument> parse_doctags(std::string_view text);

// The same reading under the request's security limits, checking its deadline and cancellation as
// it walks.
Result<InternalDocument> parse_doctags(std::string_view text, const ExtractionConfig& config);

}  // namespace morvane
