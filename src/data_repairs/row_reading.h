// Reading every row a repair works on before its first write. Internal to the data repairs.
#pragma once

#include <fmt/format.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite/connection.h"

namespace tamrel::data_repairs::detail {

// The sentences for a failure to prepare the statement, to start it, and to read a row; each has
// one {} for SQLite's text.
struct RowReadFailures {
  std::string_view prepare;
  std::string_view start;
  std::string_view decode;
};

// Runs `sql` to its end and answers every row as `read_row(statement)` made it; the statement is
// finished before the answer, so the caller may write afterwards.
template <class ReadRow>
auto read_all_rows(sqlite::Connection& connection, std::string_view sql, const RowReadFailures& failures,
                   ReadRow read_row)
    -> std::expected<std::vector<typename std::invoke_result_t<ReadRow&, const sqlite::Statement&>::value_type>,
                     std::string> {
  using Row = typename std::invoke_result_t<ReadRow&, const sqlite::Statement&>::value_type;
  const auto failed = [](std::string_view sentence, const sqlite::SqliteError& error) {
    return std::unexpected(fmt::format(fmt::runtime(sentence), error.display_text()));
  };
  auto statement = connection.prepare(sql);
  if (!statement) return failed(failures.prepare, statement.error());
  std::vector<Row> rows;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return failed(rows.empty() ? failures.start : failures.decode, has_row.error());
    if (!*has_row) return rows;
    auto row = read_row(*statement);
    if (!row) return failed(failures.decode, row.error());
    rows.push_back(std::move(*row));
  }
}

}  // namespace tamrel::data_repairs::detail
