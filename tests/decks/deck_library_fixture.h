// A fresh in-memory library (the real release schema) with the platform clock replaced by a fake
// one, and small seeding helpers for decks, notes, cards, schedules and subjects written straight
// into the tables, so that each test states only the rows that show its case. Shared by the deck
// and subject tests; one test thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/database.h"
#include "platform/wall_clock.h"
#include "tests/support/release_library.h"

namespace tamrel::testing {

// A 32-character identifier made of one repeated hexadecimal digit, or of a prefix padded with
// zeros ("a1" → "a1000…").
inline std::string hex_id(std::string_view prefix) {
  std::string id(prefix);
  id.resize(32, '0');
  return id;
}

class DeckLibraryTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kNow = 1'700'000'000'000;

  database::Database library_ = in_memory_release_library();
  platform::FakeWallClock clock_{kNow};
  platform::ScopedWallClock installed_clock_{clock_};

  // The library connection enforces foreign keys, as the library open sets it up.
  DeckLibraryTest() { sql("PRAGMA foreign_keys = ON"); }

  void sql(std::string_view statements) {
    auto done = database::with_connection(library_, [&](sqlite::Connection& connection) -> Result<void> {
      if (auto ran = connection.exec_batch(statements); !ran) return fail("sql", ran.error().display_text());
      return {};
    });
    ASSERT_TRUE(done.has_value()) << done.error().message << "\n" << statements;
  }

  std::int64_t integer(std::string_view query) {
    auto value = database::with_connection(library_, [&](sqlite::Connection& connection) -> Result<std::int64_t> {
      auto read = sqlite::query_single_value(connection, query, &sqlite::Statement::read_int64);
      if (!read) return fail("sql", read.error().display_text());
      return *read;
    });
    EXPECT_TRUE(value.has_value()) << value.error().message;
    return value.value_or(-1);
  }

  std::string text(std::string_view query) {
    auto value = database::with_connection(library_, [&](sqlite::Connection& connection) -> Result<std::string> {
      auto read = sqlite::query_single_value(connection, query, &sqlite::Statement::read_text);
      if (!read) return fail("sql", read.error().display_text());
      return *read;
    });
    EXPECT_TRUE(value.has_value()) << value.error().message;
    return value.value_or("");
  }

  // A deck row; `archived_at` and `deleted_at` as SQL literals ("NULL" or a number).
  void add_deck(const std::string& id, std::string_view name, std::int64_t sort_order = 0,
                std::string_view archived_at = "NULL", std::string_view deleted_at = "NULL",
                std::int64_t created_at = 1, std::string_view subject_id = "NULL") {
    sql("INSERT INTO decks (id, name, sort_order, created_at, updated_at, archived_at, deleted_at, subject_id) "
        "VALUES ('" + id + "', '" + std::string(name) + "', " + std::to_string(sort_order) + ", " +
        std::to_string(created_at) + ", " + std::to_string(created_at) + ", " + std::string(archived_at) + ", " +
        std::string(deleted_at) + ", " + std::string(subject_id) + ")");
  }

  // A Basic note with the given texts.
  void add_note(const std::string& id, const std::string& deck_id, std::string_view front = "question",
                std::string_view back = "answer", std::int64_t created_at = 1, std::string_view deleted_at = "NULL") {
    sql("INSERT INTO notes (id, deck_id, front_doc, back_doc, front_text, back_text, created_at, updated_at, "
        "deleted_at) VALUES ('" + id + "', '" + deck_id + "', '{}', '{}', '" + std::string(front) + "', '" +
        std::string(back) + "', " + std::to_string(created_at) + ", " + std::to_string(created_at) + ", " +
        std::string(deleted_at) + ")");
  }

  // A card of `note_id` filed in `deck_id`, with a schedule due at `due_at` unless none.
  void add_card(const std::string& id, const std::string& note_id, const std::string& deck_id,
                std::optional<std::int64_t> due_at = 0, std::string_view direction = "forward",
                std::string_view extra_columns = "", std::string_view extra_values = "") {
    sql("INSERT INTO cards (id, note_id, deck_id, direction, created_at, updated_at" + std::string(extra_columns) +
        ") VALUES ('" + id + "', '" + note_id + "', '" + deck_id + "', '" + std::string(direction) + "', 1, 1" +
        std::string(extra_values) + ")");
    if (due_at) {
      sql("INSERT INTO card_schedules (card_id, state, due_at, last_review_at, scheduler_name, scheduler_version, "
          "updated_at) VALUES ('" + id + "', 2, " + std::to_string(*due_at) + ", 0, 'fsrs', 'test', 0)");
    }
  }

  void add_subject(const std::string& id, std::string_view name, std::int64_t sort_order) {
    sql("INSERT INTO document_collections (id, name, sort_order, created_at, updated_at, revision) VALUES ('" + id +
        "', '" + std::string(name) + "', " + std::to_string(sort_order) + ", 1, 1, 1)");
  }

  std::int64_t library_revision() { return integer("SELECT revision FROM library_organization"); }
};

}  // namespace tamrel::testing
