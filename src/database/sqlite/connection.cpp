#include "database/sqlite/connection.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <string>
#include <system_error>
#include <utility>

namespace tamrel::sqlite {
namespace {

static_assert(open_flags::read_only == SQLITE_OPEN_READONLY);
static_assert(open_flags::read_write == SQLITE_OPEN_READWRITE);
static_assert(open_flags::create == SQLITE_OPEN_CREATE);
static_assert(open_flags::uri == SQLITE_OPEN_URI);
static_assert(open_flags::no_mutex == SQLITE_OPEN_NOMUTEX);
static_assert(open_flags::library == 0x8046);

SqliteResult<void> set_database_option(sqlite3* handle, int option, int value) {
  if (const int rc = sqlite3_db_config(handle, option, value, static_cast<int*>(nullptr));
      rc != SQLITE_OK) {
    return std::unexpected(SqliteError::reported(handle, rc));
  }
  return {};
}

// The settings every connection carries, then those of its origin. None of these statements
// reads the schema, so a file that is not a database fails later, at its first real use.
SqliteResult<void> configure(Connection& connection, ConnectionOrigin origin) {
  sqlite3* handle = connection.handle();
  sqlite3_extended_result_codes(handle, 1);
  // The two-argument fts3_tokenizer() installs a tokenizer from a raw pointer; a trigger in a
  // file from outside could call it. The application registers no tokenizers of its own.
  if (auto r = set_database_option(handle, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0); !r) return r;
  if (auto r = set_database_option(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0); !r) return r;
  if (auto r = connection.exec_batch("PRAGMA recursive_triggers = OFF"); !r) return r;
  switch (origin) {
    case ConnectionOrigin::own:
      break;
    case ConnectionOrigin::outside_read_only:
      if (auto r = set_database_option(handle, SQLITE_DBCONFIG_DEFENSIVE, 1); !r) return r;
      if (auto r = connection.exec_batch("PRAGMA trusted_schema = OFF"); !r) return r;
      if (auto r = connection.exec_batch("PRAGMA query_only = ON"); !r) return r;
      break;
    case ConnectionOrigin::outside_migratable:
      if (auto r = set_database_option(handle, SQLITE_DBCONFIG_DEFENSIVE, 1); !r) return r;
      break;
  }
  return {};
}

SqliteResult<Connection> open_configured(const char* name, int flags, ConnectionOrigin origin) {
  sqlite3* handle = nullptr;
  if (const int rc = sqlite3_open_v2(name, &handle, flags, nullptr); rc != SQLITE_OK) {
    SqliteError error = SqliteError::reported(handle, rc);
    sqlite3_close_v2(handle);
    return std::unexpected(std::move(error));
  }
  Connection connection(handle);
  if (auto configured = configure(connection, origin); !configured) {
    return std::unexpected(std::move(configured.error()));
  }
  return connection;
}

}  // namespace

Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Connection::~Connection() { sqlite3_close_v2(handle_); }

SqliteResult<void> Connection::exec_batch(std::string_view sql) {
  // sqlite3_exec needs a terminated string; batches are short, so one copy is cheap.
  const std::string text(sql);
  if (const int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, nullptr);
      rc != SQLITE_OK) {
    return std::unexpected(SqliteError::reported(handle_, rc));
  }
  return {};
}

SqliteResult<Statement> Connection::prepare(std::string_view sql) { return prepare_with_flags(sql, 0); }

SqliteResult<Statement> Connection::prepare_persistent(std::string_view sql) {
  return prepare_with_flags(sql, SQLITE_PREPARE_PERSISTENT);
}

SqliteResult<Statement> Connection::prepare_with_flags(std::string_view sql, unsigned int flags) {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()), flags, &raw, &tail);
  if (rc != SQLITE_OK) return std::unexpected(SqliteError::reported(handle_, rc));
  Statement statement(raw);
  // What follows the first statement must prepare to nothing (white space, semicolons or
  // comments); a NUL byte, where SQLite stops reading, counts as more text.
  const char* end = sql.data() + sql.size();
  while (tail != nullptr && tail < end) {
    sqlite3_stmt* extra = nullptr;
    const char* next = nullptr;
    const int extra_rc =
        sqlite3_prepare_v2(handle_, tail, static_cast<int>(end - tail), &extra, &next);
    sqlite3_finalize(extra);
    if (extra_rc != SQLITE_OK || extra != nullptr || next == tail)
      return std::unexpected(SqliteError::trailing_sql());
    tail = next;
  }
  return statement;
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }

SqliteResult<Connection> open_connection(const std::filesystem::path& path, int flags,
                                         ConnectionOrigin origin) {
  if (path.empty()) return std::unexpected(SqliteError::invalid_path("the database path is empty"));
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    return std::unexpected(SqliteError::invalid_path(
        fmt::format("the database path could not be made absolute: {}", error.message())));
  }
  const std::string name = absolute.string();
  if (name.find('\0') != std::string::npos) {
    return std::unexpected(SqliteError::invalid_path("the database path contains a NUL character"));
  }
  return open_configured(name.c_str(), flags, origin);
}

SqliteResult<Connection> open_in_memory_connection() {
  return open_configured(
      ":memory:", open_flags::read_write | open_flags::create | open_flags::no_mutex,
      ConnectionOrigin::own);
}

}  // namespace tamrel::sqlite
