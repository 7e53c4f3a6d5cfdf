// A library for the editor-draft tests: the release baseline in memory, a private data
// directory with the managed asset folders, a fake clock, and small helpers to read rows, plant
// images and open drafts. One test thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "base/json/json.h"
#include "database/database.h"
#include "editor_drafts/editor_draft_operations.h"
#include "paths/app_paths.h"
#include "platform/wall_clock.h"
#include "tests/support/release_library.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::testing {

// The identifier numbered `n`: 32 lowercase hexadecimal digits.
inline std::string hex_id(int n) { return fmt::format("{:032x}", n); }

inline json::Value json_of(std::string_view text) {
  auto value = json::parse(text);
  if (!value) throw std::runtime_error("test JSON does not parse: " + std::string(text));
  return std::move(*value);
}

class EditorDraftLibrary : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStart = 1'700'000'000'000;

  void SetUp() override {
    std::filesystem::create_directories(paths_.staging_dir);
    std::filesystem::create_directories(paths_.images_dir);
  }

  // Runs `sql` on the library (statements separated by semicolons); fails the test on error.
  void exec(std::string_view sql) {
    auto done = database::with_connection(database_, [&](sqlite::Connection& connection) -> Result<void> {
      if (auto run = connection.exec_batch(sql); !run) return fail("test_sql", run.error().display_text());
      return {};
    });
    ASSERT_TRUE(done.has_value()) << done.error().message << "\n" << sql;
  }

  // Every row the query selects, one line per row, columns joined with "|" (NULL as "∅").
  std::string rows(std::string_view sql) {
    auto text = database::with_connection(database_, [&](sqlite::Connection& connection) -> Result<std::string> {
      auto statement = connection.prepare(sql);
      if (!statement) return fail("test_sql", statement.error().display_text());
      std::string out;
      for (;;) {
        auto row = statement->step();
        if (!row) return fail("test_sql", row.error().display_text());
        if (!*row) return out;
        for (int column = 0; column < statement->column_count(); ++column) {
          if (column > 0) out += "|";
          auto value = statement->read_optional_text(column);
          if (value) {
            out += value->value_or("∅");
          } else if (auto number = statement->read_optional_int64(column)) {
            out += number->has_value() ? std::to_string(**number) : "∅";
          } else {
            out += "?";
          }
        }
        out += "\n";
      }
    });
    EXPECT_TRUE(text.has_value()) << sql;
    return text.value_or("");
  }

  std::string value(std::string_view sql) {
    std::string all = rows(sql);
    if (!all.empty() && all.back() == '\n') all.pop_back();
    return all;
  }

  // Everything the editor-draft store and the ledger hold, to compare before and after a refusal.
  std::string draft_tables() {
    return rows("SELECT * FROM editor_drafts ORDER BY id") + rows("SELECT * FROM editor_draft_assets ORDER BY 1, 2") +
           rows("SELECT * FROM asset_drafts ORDER BY id") + rows("SELECT * FROM assets ORDER BY id") +
           rows("SELECT * FROM asset_reconciliation_events ORDER BY id");
  }

  EditorDraftRecord open(EditorDraftKind kind, int operation, std::optional<std::string> target = std::nullopt,
                         std::optional<std::string> context = std::nullopt, std::string_view payload = "{}") {
    auto opened = open_editor_draft(database_, OpenEditorDraftInput{.operation_id = hex_id(operation),
                                                                    .draft_kind = kind,
                                                                    .target_entity_id = std::move(target),
                                                                    .context_entity_id = std::move(context),
                                                                    .initial_payload = json_of(payload)});
    EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().message);
    return opened.value_or(EditorDraftRecord{});
  }

  Result<EditorDraftRecord> save(const EditorDraftRecord& draft, std::string_view payload,
                                 std::vector<std::string> asset_ids = {}, std::int64_t version = 1) {
    return save_editor_draft(database_, paths_,
                             SaveEditorDraftInput{.draft_id = draft.id,
                                                  .revision = draft.revision,
                                                  .payload_schema_version = version,
                                                  .payload = json_of(payload),
                                                  .asset_ids = std::move(asset_ids)});
  }

  // An image of the image draft, 'staged' with its staged file in place unless told otherwise.
  std::filesystem::path stage_image(const std::string& asset_id, const std::string& image_draft_id,
                                    bool with_file = true, std::string state = "staged") {
    const std::string staged = fmt::format("assets/staging/{}-{}.png.stage", image_draft_id, asset_id);
    exec(fmt::format(
        "INSERT INTO assets (id, original_filename, mime_type, byte_size, relative_path, created_at, "
        "lifecycle_state, draft_id, staged_relative_path, updated_at) VALUES ('{0}', 'a.png', 'image/png', 3, "
        "'assets/images/{0}.png', {1}, '{2}', '{3}', '{4}', {1})",
        asset_id, kStart, state, image_draft_id, staged));
    const std::filesystem::path file = paths_.app_data_dir / staged;
    if (with_file) std::ofstream(file) << "png";
    return file;
  }

  // The owner table of notes, which saved card content uses to hold its images.
  void note_uses_image(const std::string& asset_id) {
    exec(fmt::format("INSERT INTO note_assets (note_id, asset_id, side) VALUES ('{}', '{}', 'front')", hex_id(900),
                     asset_id));
  }

  TemporaryDirectory directory_;
  AppPaths paths_ = app_paths_for(directory_ / "io.vantor.kelbrand.tamrel.dev");
  database::Database database_ = in_memory_release_library();
  platform::FakeWallClock clock_{kStart};
  platform::ScopedWallClock installed_clock_{clock_};
};

}  // namespace tamrel::testing
