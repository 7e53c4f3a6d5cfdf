// Small SQL helpers for tests that work on a library's rows directly: run statements, read one
// value or a whole table as text, and insert a minimal `documents` row in "processing". Each
// takes the lock of the Database it is given; failures throw, which fails the calling test.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "database/database.h"
#include "database/sqlite/connection.h"

namespace tamrel::testing {

inline void exec_sql(const database::Database& database, std::string_view sql) {
  auto done = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    if (auto ran = connection.exec_batch(sql); !ran) return fail("sql", ran.error().display_text());
    return {};
  });
  if (!done) throw std::runtime_error(done.error().message + " in " + std::string(sql));
}

// Every row of the query, columns joined by "|" and rows by "\n"; NULL as "NULL".
inline std::string query_text(const database::Database& database, std::string_view sql) {
  auto rows = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<std::string> {
    auto statement = connection.prepare(sql);
    if (!statement) return fail("sql", statement.error().display_text());
    std::string out;
    for (;;) {
      auto has_row = statement->step();
      if (!has_row) return fail("sql", has_row.error().display_text());
      if (!*has_row) return out;
      if (!out.empty()) out += "\n";
      for (int column = 0; column < statement->column_count(); ++column) {
        if (column > 0) out += "|";
        auto blob = statement->read_optional_blob(column);
        if (blob && !*blob) {
          out += "NULL";
          continue;
        }
        auto text = statement->read_optional_text(column);
        if (text && *text) {
          out += **text;
          continue;
        }
        auto real = statement->read_optional_double(column);
        auto integer = statement->read_optional_int64(column);
        if (integer && *integer) {
          out += std::to_string(**integer);
        } else if (real && *real) {
          out += std::to_string(**real);
        } else {
          out += "NULL";
        }
      }
    }
  });
  if (!rows) throw std::runtime_error(rows.error().message + " in " + std::string(sql));
  return *rows;
}

// A `documents` row in "processing" with a source of `byte_size` bytes and digest `sha256`.
inline void insert_processing_document(const database::Database& database, std::string_view id,
                                       std::string_view sha256, std::int64_t byte_size = 1024,
                                       std::string_view title = "Lecture notes",
                                       std::string_view original_filename = "lecture.pdf") {
  auto done = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto statement = connection.prepare(
        "INSERT INTO documents (id, title, original_filename, byte_size, sha256, source_relative_path, "
        "lifecycle_state, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'processing', 1, 1)");
    if (!statement) return fail("sql", statement.error().display_text());
    const std::string path = "documents/" + std::string(id) + "/source.pdf";
    if (auto bound = statement->bind_all(id, title, original_filename, byte_size, sha256, path); !bound) {
      return fail("sql", bound.error().display_text());
    }
    if (auto ran = statement->execute(); !ran) return fail("sql", ran.error().display_text());
    return {};
  });
  if (!done) throw std::runtime_error(done.error().message);
}

}  // namespace tamrel::testing
