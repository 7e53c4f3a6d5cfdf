// A library database for the settings tests: a fresh library in memory made by the release
// baseline (so `app_settings` and its seed rows are what a new library holds), plus reads of the
// stored rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "database/database.h"
#include "tests/support/release_library.h"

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

// A fresh library; without `seeded` its `app_settings` table holds no row.
inline database::Database settings_library(bool seeded = true) {
  database::Database database = in_memory_release_library();
  if (!seeded) run_sql(database, "DELETE FROM app_settings");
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
