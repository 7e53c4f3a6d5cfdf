// A library database for the settings tests: an in-memory connection holding the `app_settings`
// table and the rows a fresh library is seeded with, as the release baseline creates them, plus
// reads of the stored rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "database/database.h"

namespace tamrel::testing {

struct StoredRow {
  std::string value_json;
  std::int64_t updated_at = 0;
  friend bool operator==(const StoredRow&, const StoredRow&) = default;
};

using StoredRows = std::map<std::string, StoredRow>;

inline void run_sql(const database::Database& database, std::string_view sql) {
  auto ran = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    if (auto done = connection.exec_batch(sql); !done) return fail("test_sql", done.error().display_text());
    return {};
  });
  ASSERT_TRUE(ran) << ran.error().message << "\n" << sql;
}

// An empty `app_settings` table; `seeded` adds the rows of a fresh library.
inline database::Database settings_library(bool seeded = true) {
  auto connection = sqlite::open_in_memory_connection();
  EXPECT_TRUE(connection) << connection.error().display_text();
  database::Database database(std::move(*connection));
  run_sql(database, "CREATE TABLE app_settings (key TEXT PRIMARY KEY, value_json TEXT NOT NULL, "
                    "updated_at INTEGER NOT NULL) STRICT");
  if (seeded) {
    run_sql(database, R"sql(INSERT INTO app_settings (key, value_json, updated_at) VALUES
        ('cardBaseSize', '18', 0), ('cardFont', '"system"', 0), ('confirmDeletions', 'true', 0),
        ('dailyNewLimit', '20', 0), ('dailyReviewLimit', '200', 0), ('desiredRetention', '0.9', 0),
        ('practiceShuffle', 'true', 0), ('reduceMotion', 'false', 0), ('theme', '"dark"', 0),
        ('uiFont', '"system"', 0), ('uiScale', '100', 0))sql");
  }
  return database;
}

inline StoredRows stored_rows(const database::Database& database) {
  StoredRows rows;
  auto read = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto statement = connection.prepare("SELECT key, value_json, updated_at FROM app_settings");
    if (!statement) return fail("test_sql", statement.error().display_text());
    while (true) {
      auto row = statement->step();
      if (!row) return fail("test_sql", row.error().display_text());
      if (!*row) return {};
      rows[*statement->read_text(0)] = StoredRow{*statement->read_text(1), *statement->read_int64(2)};
    }
  });
  EXPECT_TRUE(read) << read.error().message;
  return rows;
}

// Leaves the database's lock poisoned, as an operation that failed midway would.
inline void poison_database(const database::Database& database) {
  EXPECT_THROW(static_cast<void>(database::with_connection(
                   database, [](sqlite::Connection&) -> Result<void> { throw std::runtime_error("midway"); })),
               std::runtime_error);
}

}  // namespace tamrel::testing
