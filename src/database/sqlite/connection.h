// Connection: one open SQLite connection, closed when dropped. Every SQLite database of the
// application (the library, the device-sync store, backups, deck files, sync packages, Anki
// collections, the semantic cache) is opened through `open_connection`, which hands SQLite an
// absolute path (so that a relative name beginning "file:" is never read as a URI) and applies
// the settings every connection must carry: recursive triggers off, the two-argument
// `fts3_tokenizer()` off, extension loading never enabled. Files that come from outside get
// more, by origin (see ConnectionOrigin).
//
// A connection is not synchronised: one thread uses it at a time. The library connection is
// opened without SQLite's own mutex and is shared only through the lock of `Database`.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>

#include "database/sqlite/sqlite_error.h"
#include "database/sqlite/statement.h"

struct sqlite3;

namespace tamrel::sqlite {

// Open flags, with SQLite's own values.
namespace open_flags {
inline constexpr int read_only = 0x00000001;
inline constexpr int read_write = 0x00000002;
inline constexpr int create = 0x00000004;
inline constexpr int uri = 0x00000040;
inline constexpr int no_mutex = 0x00008000;
// The library database: read-write, created when missing, URI names allowed, no per-connection
// mutex (the `Database` lock serialises it).
inline constexpr int library = read_write | create | uri | no_mutex;
}  // namespace open_flags

enum class ConnectionOrigin {
  // A database the application created and keeps (the library, the device-sync store, caches).
  own,
  // A file from outside opened only to read (a backup, a deck file, a sync package, an Anki
  // collection): untrusted schema functions refused, defensive mode, and no writes at all.
  outside_read_only,
  // A library file from outside that the library open may migrate (a restore candidate, a
  // received sync snapshot): defensive mode only, since refusing untrusted schema functions
  // would also refuse the schema's own full-text triggers that migrations fire.
  outside_migratable,
};

class Connection {
 public:
  // Takes ownership of an open handle without applying any setting; open_connection is the
  // way to get a configured one.
  explicit Connection(sqlite3* handle) noexcept : handle_(handle) {}
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs one or more statements separated by semicolons; rows are discarded.
  SqliteResult<void> exec_batch(std::string_view sql);
  // Prepares one statement. Text after the first statement is refused, so that a batch is never
  // half-run through a prepared statement.
  SqliteResult<Statement> prepare(std::string_view sql);
  // The same for a statement that will be bound and run for many rows: SQLite is told it will be
  // kept, so it takes its memory from the heap instead of the small lookaside pool.
  SqliteResult<Statement> prepare_persistent(std::string_view sql);
  // True while a transaction is open (SQLite is not in autocommit mode).
  [[nodiscard]] bool in_transaction() const;

  [[nodiscard]] sqlite3* handle() const { return handle_; }

 private:
  SqliteResult<Statement> prepare_with_flags(std::string_view sql, unsigned int flags);

  sqlite3* handle_ = nullptr;
};

// Prepares `sql`, binds `values`, steps to the row that must come back and reads its first
// column with `read` (for example &Statement::read_text).
template <class T, class... Values>
SqliteResult<T> query_single_value(Connection& connection, std::string_view sql,
                                   SqliteResult<T> (Statement::*read)(int) const,
                                   const Values&... values) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind_all(values...); !bound)
    return std::unexpected(std::move(bound.error()));
  if (auto row = statement->step_required_row(); !row)
    return std::unexpected(std::move(row.error()));
  return ((*statement).*read)(0);
}

// Opens `path` (made absolute first) with `flags` and applies the settings of `origin`. A failed
// open closes whatever SQLite handed back. Failures carry SQLite's message, or the reason the
// path could not be used.
SqliteResult<Connection> open_connection(const std::filesystem::path& path, int flags,
                                         ConnectionOrigin origin);

// A private in-memory database with the settings of an own connection, without SQLite's own
// mutex like the library connection (tests, benchmarks, scratch work).
SqliteResult<Connection> open_in_memory_connection();

}  // namespace tamrel::sqlite
