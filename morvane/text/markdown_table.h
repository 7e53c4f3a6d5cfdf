// The Markdown pipe-table writer that every extractor's tables are stored with, and that some
// extractors use to write tables straight into their text.
//
// Pure functions that only append to the caller's string; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morvane {

// Appends the table: nothing when no row has a cell; otherwise the first row as header, a
// separator line "|" + " --- |" per column, then the other rows, each written as wide as the
// widest row (missing cells empty).
void write_markdown_table(std::string& out, const std::vector<std::vector<std::string>>& rows);

// Appends "|", then " cell |" for each of `width` columns, then "\n". In a cell, "|" becomes
// "\|" and each CR LF, lone CR or LF becomes "<br>"; nothing else is escaped or trimmed.
void write_markdown_table_row(std::string& out, const std::vector<std::string>& cells,
                              std::size_t width);

}  // namespace morvane
