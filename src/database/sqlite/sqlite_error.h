// SqliteError is the failure of a call into the SQLite layer: either a failure that SQLite
// reported itself (with its extended result code and its own message), or one that the layer
// found around the call (no row where one was required, a column of another storage class,
// text that is not UTF-8, a wrong number of parameters, a path SQLite cannot be given).
// `display_text()` is what goes into the `sqliteError` field of the failure event. Learners never
// see it: the error mapping turns every SqliteError into the one "database_error" record.
// Plain value type; any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>

struct sqlite3;

namespace tamrel::sqlite {

enum class SqliteErrorKind {
  reported,         // SQLite answered a result code other than OK, ROW or DONE
  no_row,           // a statement that must return a row returned none
  column_type,      // a column held another storage class than the read asked for
  invalid_utf8,     // a TEXT column held bytes that are not well-formed UTF-8
  column_index,     // a read named a column the row does not have
  parameter_count,  // the number of bound values differs from the statement's parameters
  invalid_path,     // the path could not be handed to SQLite
  trailing_sql,     // text to prepare held more than one statement
};

class SqliteError {
 public:
  // A failure reported by SQLite with `result_code`; the text is SQLite's message for the
  // connection, or the generic text of the code when there is no connection.
  static SqliteError reported(sqlite3* connection, int result_code);
  static SqliteError reported_text(int result_code, std::string text);
  static SqliteError no_row();
  static SqliteError column_type(int column, std::string_view column_name, std::string_view held,
                                 std::string_view wanted);
  static SqliteError invalid_utf8(int column, std::string_view column_name);
  static SqliteError column_index(int column, int column_count);
  static SqliteError parameter_count(int expected, int given);
  static SqliteError invalid_path(std::string reason);
  static SqliteError trailing_sql();

  [[nodiscard]] SqliteErrorKind kind() const { return kind_; }
  // SQLite's extended result code for reported failures; SQLITE_MISUSE (21) for failures the
  // layer found itself, so that code which only looks at the number still sees an error.
  [[nodiscard]] int result_code() const { return result_code_; }
  [[nodiscard]] const std::string& display_text() const { return text_; }

  friend bool operator==(const SqliteError&, const SqliteError&) = default;

 private:
  SqliteError(SqliteErrorKind kind, int result_code, std::string text)
      : kind_(kind), result_code_(result_code), text_(std::move(text)) {}

  SqliteErrorKind kind_;
  int result_code_;
  std::string text_;
};

}  // namespace tamrel::sqlite
