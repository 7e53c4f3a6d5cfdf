// Statement: one prepared SQLite statement, finalised when dropped. Binds are typed and
// `bind_all` refuses a number of values other than the statement's parameter count. Reads of the
// current row are strict: an integer read accepts only INTEGER, a text read only TEXT that is
// well-formed UTF-8, a real read INTEGER or REAL, a blob read only BLOB; the `optional` reads also
// accept NULL. A statement belongs to the connection that prepared it and is used by the thread
// that holds that connection; it must be dropped before the connection.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "database/sqlite/sqlite_error.h"

struct sqlite3_stmt;

namespace tamrel::sqlite {

// Wraps bytes so that they bind as a BLOB rather than as TEXT.
struct Blob {
  std::span<const std::uint8_t> bytes;
};

template <class T>
using SqliteResult = std::expected<T, SqliteError>;

class Statement {
 public:
  // Takes ownership of a prepared statement; `statement` may be null for SQL that held only
  // white space or comments (such a statement never returns a row).
  explicit Statement(sqlite3_stmt* statement) noexcept : statement_(statement) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  [[nodiscard]] int parameter_count() const;
  [[nodiscard]] int column_count() const;

  // Resets the statement, then binds `values` to parameters 1..N in order. N must equal the
  // statement's parameter count, else nothing is bound and the call fails.
  template <class... Values>
  SqliteResult<void> bind_all(const Values&... values) {
    reset();
    if (const int expected = parameter_count(); expected != static_cast<int>(sizeof...(Values))) {
      return std::unexpected(
          SqliteError::parameter_count(expected, static_cast<int>(sizeof...(Values))));
    }
    int index = 0;
    SqliteResult<void> result;
    // Stops at the first failing bind.
    (void)((result = bind(++index, values)) && ...);
    return result;
  }

  // Binds one value at a 1-based parameter index.
  SqliteResult<void> bind(int index, std::int64_t value);
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, std::int64_t> &&
           (std::is_signed_v<I> ||
            sizeof(I) < sizeof(std::int64_t))) SqliteResult<void> bind(int index, I value) {
    return bind(index, static_cast<std::int64_t>(value));
  }
  SqliteResult<void> bind(int index, bool value) {
    return bind(index, std::int64_t{value ? 1 : 0});
  }
  SqliteResult<void> bind(int index, double value);
  SqliteResult<void> bind(int index, std::string_view text);
  SqliteResult<void> bind(int index, const std::string& text) {
    return bind(index, std::string_view(text));
  }
  SqliteResult<void> bind(int index, const char* text) {
    return bind(index, std::string_view(text));
  }
  SqliteResult<void> bind(int index, Blob blob);
  SqliteResult<void> bind(int index, std::nullopt_t);
  template <class T>
  SqliteResult<void> bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, std::nullopt);
  }

  // Steps once: true when a row is available, false when the statement is done.
  SqliteResult<bool> step();
  // Steps once and fails with the "no row" error when the statement is done.
  SqliteResult<void> step_required_row();
  // Steps until done, ignoring rows; answers the number of rows the statement changed.
  SqliteResult<std::int64_t> execute();
  // Makes the statement ready to run again; its bound values stay.
  void reset();

  // Reads of the current row (0-based column index).
  [[nodiscard]] SqliteResult<std::int64_t> read_int64(int column) const;
  [[nodiscard]] SqliteResult<std::optional<std::int64_t>> read_optional_int64(int column) const;
  [[nodiscard]] SqliteResult<bool> read_bool(int column) const;  // an INTEGER, true when not 0
  [[nodiscard]] SqliteResult<double> read_double(int column) const;
  [[nodiscard]] SqliteResult<std::optional<double>> read_optional_double(int column) const;
  [[nodiscard]] SqliteResult<std::string> read_text(int column) const;
  [[nodiscard]] SqliteResult<std::optional<std::string>> read_optional_text(int column) const;
  [[nodiscard]] SqliteResult<std::vector<std::uint8_t>> read_blob(int column) const;
  [[nodiscard]] SqliteResult<std::optional<std::vector<std::uint8_t>>> read_optional_blob(
      int column) const;

  [[nodiscard]] sqlite3_stmt* handle() const { return statement_; }

 private:
  // The storage class of `column`, or the index error.
  [[nodiscard]] SqliteResult<int> column_class(int column) const;
  [[nodiscard]] SqliteError wrong_class(int column, int held, std::string_view wanted) const;
  [[nodiscard]] SqliteError failure(int result_code) const;

  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace tamrel::sqlite
