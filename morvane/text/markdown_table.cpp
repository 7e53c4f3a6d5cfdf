#include "morvane/text/markdown_table.h"

#include <algorithm>
#include <string_view>

namespace morvane {

namespace {

void append_escaped_cell(std::string& out, std::string_view cell) {
  if (cell.find_first_of("|\r\n") == std::string_view::npos) {
    out.append(cell);
    return;
  }
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c == '|') {
      out.append("\\|");
    } else if (c == '\r') {
      out.append("<br>");
      if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out.append("<br>");
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

void write_markdown_table_row(std::string& out, const std::vector<std::string>& cells,
                              std::size_t width) {
  out.push_back('|');
  for (std::size_t column = 0; column < width; ++column) {
    out.push_back(' ');
    if (column < cells.size()) append_escaped_cell(out, cells[column]);
    out.append(" |");
  }
  out.push_back('\n');
}

void write_markdown_table(std::string& out, const std::vector<std::vector<std::string>>& rows) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.size());
  if (width == 0) return;
  write_markdown_table_row(out, rows.front(), width);
  out.push_back('|');
  for (std::size_t column = 0; column < width; ++column) out.append(" --- |");
  out.push_back('\n');
  for (std::size_t r = 1; r < rows.size(); ++r) write_markdown_table_row(out, rows[r], width);
}

}  // namespace morvane
