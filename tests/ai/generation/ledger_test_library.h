// A generation ledger for tests: a fresh release library in memory, a fake clock installed for
// the fixture's life, and plain SQL helpers that answer rows as "a|b|c" text (NULL as empty).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/wall_clock.h"
#include "tests/support/release_library.h"

namespace tamrel::ai::testing {

inline constexpr std::int64_t kLedgerNow = 1'700'000'000'000;

class LedgerTest : public ::testing::Test {
 protected:
  void run_sql(const std::string& sql) {
    auto ran = database::with_connection(library_, [&](sqlite::Connection& connection) -> Result<void> {
      if (auto done = connection.exec_batch(sql); !done) return fail("test_sql", done.error().display_text());
      return {};
    });
    ASSERT_TRUE(ran) << ran.error().message << "\n" << sql;
  }

  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> found;
    auto read = database::with_connection(library_, [&](sqlite::Connection& connection) -> Result<void> {
      auto statement = connection.prepare(sql);
      if (!statement) return fail("test_sql", statement.error().display_text());
      sqlite3_stmt* handle = statement->handle();
      while (sqlite3_step(handle) == SQLITE_ROW) {
        std::string line;
        for (int column = 0; column < sqlite3_column_count(handle); ++column) {
          if (column > 0) line += '|';
          if (const unsigned char* text = sqlite3_column_text(handle, column)) line += reinterpret_cast<const char*>(text);
        }
        found.push_back(std::move(line));
      }
      return {};
    });
    EXPECT_TRUE(read) << sql;
    return found;
  }

  std::string row(const std::string& sql) {
    auto found = rows(sql);
    EXPECT_EQ(found.size(), 1u) << sql;
    return found.empty() ? std::string() : found.front();
  }

  void add_document(const std::string& id) {
    run_sql("INSERT INTO documents (id, title, original_filename, byte_size, sha256, source_relative_path, "
            "lifecycle_state, created_at, updated_at) VALUES ('" + id + "', 'Chapter', 'chapter.pdf', 1, '" + id + id +
            "', 'documents/" + id + ".pdf', 'ready', 1, 1)");
  }

  platform::FakeWallClock clock_{kLedgerNow};
  platform::ScopedWallClock installed_clock_{clock_};
  database::Database library_ = tamrel::testing::in_memory_release_library();
};

}  // namespace tamrel::ai::testing
