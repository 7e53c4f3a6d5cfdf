#include "database/sqlite/statement.h"

#include <sqlite3.h>

#include <utility>

#include "base/utf8.h"

namespace tamrel::sqlite {
namespace {

std::string_view storage_class_name(int storage_class) {
  switch (storage_class) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    default:
      return "NULL";
  }
}

}  // namespace

Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(statement_); }

int Statement::column_count() const { return sqlite3_column_count(statement_); }

SqliteError Statement::failure(int result_code) const {
  return SqliteError::reported(statement_ != nullptr ? sqlite3_db_handle(statement_) : nullptr,
                               result_code);
}

SqliteResult<void> Statement::bind(int index, std::int64_t value) {
  if (const int rc = sqlite3_bind_int64(statement_, index, value); rc != SQLITE_OK) {
    return std::unexpected(failure(rc));
  }
  return {};
}

SqliteResult<void> Statement::bind(int index, double value) {
  if (const int rc = sqlite3_bind_double(statement_, index, value); rc != SQLITE_OK) {
    return std::unexpected(failure(rc));
  }
  return {};
}

SqliteResult<void> Statement::bind(int index, std::string_view text) {
  const int rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
  if (rc != SQLITE_OK) return std::unexpected(failure(rc));
  return {};
}

SqliteResult<void> Statement::bind(int index, Blob blob) {
  // SQLite reads a null pointer as NULL; an empty blob must stay a zero-length BLOB.
  static constexpr std::uint8_t kEmpty = 0;
  const void* data = blob.bytes.empty() ? &kEmpty : blob.bytes.data();
  const int rc = sqlite3_bind_blob64(statement_, index, data, blob.bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return std::unexpected(failure(rc));
  return {};
}

SqliteResult<void> Statement::bind(int index, std::nullopt_t) {
  if (const int rc = sqlite3_bind_null(statement_, index); rc != SQLITE_OK) {
    return std::unexpected(failure(rc));
  }
  return {};
}

SqliteResult<bool> Statement::step() {
  if (statement_ == nullptr) return false;
  switch (const int rc = sqlite3_step(statement_)) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      return std::unexpected(failure(rc));
  }
}

SqliteResult<void> Statement::step_required_row() {
  auto stepped = step();
  if (!stepped) return std::unexpected(std::move(stepped.error()));
  if (!*stepped) return std::unexpected(SqliteError::no_row());
  return {};
}

SqliteResult<std::int64_t> Statement::execute() {
  while (true) {
    auto stepped = step();
    if (!stepped) return std::unexpected(std::move(stepped.error()));
    if (!*stepped) break;
  }
  return statement_ != nullptr ? sqlite3_changes64(sqlite3_db_handle(statement_)) : 0;
}

void Statement::reset() {
  // sqlite3_reset repeats the error of the last failed step; that failure was already
  // reported to whoever stepped, and the statement is usable again either way.
  sqlite3_reset(statement_);
}

SqliteResult<int> Statement::column_class(int column) const {
  const int count = column_count();
  if (column < 0 || column >= count)
    return std::unexpected(SqliteError::column_index(column, count));
  return sqlite3_column_type(statement_, column);
}

SqliteError Statement::wrong_class(int column, int held, std::string_view wanted) const {
  const char* name = sqlite3_column_name(statement_, column);
  return SqliteError::column_type(column, name != nullptr ? name : "", storage_class_name(held),
                                  wanted);
}

SqliteResult<std::int64_t> Statement::read_int64(int column) const {
  // The common case first: one call, no index check (SQLite answers NULL for a bad index).
  if (sqlite3_column_type(statement_, column) == SQLITE_INTEGER)
    return sqlite3_column_int64(statement_, column);
  auto optional = read_optional_int64(column);
  if (!optional) return std::unexpected(std::move(optional.error()));
  return std::unexpected(wrong_class(column, SQLITE_NULL, "INTEGER"));
}

SqliteResult<std::optional<std::int64_t>> Statement::read_optional_int64(int column) const {
  auto storage = column_class(column);
  if (!storage) return std::unexpected(std::move(storage.error()));
  if (*storage == SQLITE_NULL) return std::nullopt;
  if (*storage != SQLITE_INTEGER) return std::unexpected(wrong_class(column, *storage, "INTEGER"));
  return sqlite3_column_int64(statement_, column);
}

SqliteResult<bool> Statement::read_bool(int column) const {
  auto value = read_int64(column);
  if (!value) return std::unexpected(std::move(value.error()));
  return *value != 0;
}

SqliteResult<double> Statement::read_double(int column) const {
  auto optional = read_optional_double(column);
  if (!optional) return std::unexpected(std::move(optional.error()));
  if (!*optional) return std::unexpected(wrong_class(column, SQLITE_NULL, "REAL"));
  return **optional;
}

SqliteResult<std::optional<double>> Statement::read_optional_double(int column) const {
  auto storage = column_class(column);
  if (!storage) return std::unexpected(std::move(storage.error()));
  if (*storage == SQLITE_NULL) return std::nullopt;
  if (*storage != SQLITE_INTEGER && *storage != SQLITE_FLOAT) {
    return std::unexpected(wrong_class(column, *storage, "REAL"));
  }
  return sqlite3_column_double(statement_, column);
}

SqliteResult<std::string> Statement::read_text(int column) const {
  auto optional = read_optional_text(column);
  if (!optional) return std::unexpected(std::move(optional.error()));
  if (!*optional) return std::unexpected(wrong_class(column, SQLITE_NULL, "TEXT"));
  return std::move(**optional);
}

SqliteResult<std::optional<std::string>> Statement::read_optional_text(int column) const {
  auto storage = column_class(column);
  if (!storage) return std::unexpected(std::move(storage.error()));
  if (*storage == SQLITE_NULL) return std::nullopt;
  if (*storage != SQLITE_TEXT) return std::unexpected(wrong_class(column, *storage, "TEXT"));
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  std::string_view text(bytes != nullptr ? bytes : "", bytes != nullptr ? size : 0);
  if (!utf8::is_valid(text)) {
    const char* name = sqlite3_column_name(statement_, column);
    return std::unexpected(SqliteError::invalid_utf8(column, name != nullptr ? name : ""));
  }
  return std::string(text);
}

SqliteResult<std::vector<std::uint8_t>> Statement::read_blob(int column) const {
  auto optional = read_optional_blob(column);
  if (!optional) return std::unexpected(std::move(optional.error()));
  if (!*optional) return std::unexpected(wrong_class(column, SQLITE_NULL, "BLOB"));
  return std::move(**optional);
}

SqliteResult<std::optional<std::vector<std::uint8_t>>> Statement::read_optional_blob(
    int column) const {
  auto storage = column_class(column);
  if (!storage) return std::unexpected(std::move(storage.error()));
  if (*storage == SQLITE_NULL) return std::nullopt;
  if (*storage != SQLITE_BLOB) return std::unexpected(wrong_class(column, *storage, "BLOB"));
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  if (bytes == nullptr) return std::vector<std::uint8_t>{};
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

}  // namespace tamrel::sqlite
