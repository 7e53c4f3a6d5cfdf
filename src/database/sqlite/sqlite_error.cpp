#include "database/sqlite/sqlite_error.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace tamrel::sqlite {
namespace {

std::string column_label(int column, std::string_view column_name) {
  if (column_name.empty()) return fmt::format("column {}", column);
  return fmt::format("column {} ({})", column, column_name);
}

}  // namespace

SqliteError SqliteError::reported(sqlite3* connection, int result_code) {
  const char* text =
      connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(result_code);
  return reported_text(result_code, text != nullptr ? text : sqlite3_errstr(result_code));
}

SqliteError SqliteError::reported_text(int result_code, std::string text) {
  return SqliteError(SqliteErrorKind::reported, result_code, std::move(text));
}

SqliteError SqliteError::no_row() {
  return SqliteError(SqliteErrorKind::no_row, SQLITE_MISUSE,
                     "the statement returned no row where one was required");
}

SqliteError SqliteError::column_type(int column, std::string_view column_name,
                                     std::string_view held, std::string_view wanted) {
  return SqliteError(SqliteErrorKind::column_type, SQLITE_MISUSE,
                     fmt::format("{} holds {} where {} was required",
                                 column_label(column, column_name), held, wanted));
}

SqliteError SqliteError::invalid_utf8(int column, std::string_view column_name) {
  return SqliteError(
      SqliteErrorKind::invalid_utf8, SQLITE_MISUSE,
      fmt::format("{} holds TEXT that is not valid UTF-8", column_label(column, column_name)));
}

SqliteError SqliteError::column_index(int column, int column_count) {
  return SqliteError(
      SqliteErrorKind::column_index, SQLITE_MISUSE,
      fmt::format("column {} is out of range for a row of {} columns", column, column_count));
}

SqliteError SqliteError::parameter_count(int expected, int given) {
  return SqliteError(
      SqliteErrorKind::parameter_count, SQLITE_MISUSE,
      fmt::format("the statement takes {} parameters but {} were bound", expected, given));
}

SqliteError SqliteError::invalid_path(std::string reason) {
  return SqliteError(SqliteErrorKind::invalid_path, SQLITE_CANTOPEN, std::move(reason));
}

SqliteError SqliteError::trailing_sql() {
  return SqliteError(SqliteErrorKind::trailing_sql, SQLITE_MISUSE,
                     "the text to prepare holds more than one statement");
}

}  // namespace tamrel::sqlite
