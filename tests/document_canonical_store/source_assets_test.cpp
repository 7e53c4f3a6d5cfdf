#include "document_canonical_store/source_assets.h"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include <fstream>

#include "base/hash.h"
#include "tests/support/library_rows.h"
#include "tests/support/release_library.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::document_canonical_store {
namespace {

using tamrel::testing::exec_sql;

const std::string kDoc(32, 'a');

void insert_asset(const database::Database& database, std::string_view id, std::string_view role,
                  std::string_view media_type, std::string_view unit, std::string_view path) {
  exec_sql(database, fmt::format("INSERT INTO document_source_assets (document_id, asset_id, source_unit_number, "
                                 "block_index, role, media_type, relative_path, byte_size, sha256, width, height, "
                                 "alt_text, created_at, updated_at) VALUES ('{}', '{}', {}, NULL, '{}', '{}', '{}', 1, "
                                 "'{}', 10, NULL, NULL, 1, 1)",
                                 kDoc, id, unit, role, media_type, path, std::string(64, '0')));
}

TEST(SourceAssetReads, RendersListOnePngPerUnitInUnitOrder) {
  auto database = tamrel::testing::in_memory_release_library();
  tamrel::testing::insert_processing_document(database, kDoc, std::string(64, 'e'));
  exec_sql(database, fmt::format("INSERT INTO document_source_files VALUES ('{}', 1, 's.pdf', 'application/pdf', "
                                 "'d/s.pdf', 1, '{}', 1, 1)",
                                 kDoc, std::string(64, 'f')));
  for (int unit = 1; unit <= 4; ++unit) {
    exec_sql(database, fmt::format("INSERT INTO document_source_units VALUES ('{}', {}, 'page', 'p', NULL, '', '{}', "
                                   "1, '{{}}', NULL, 1, 1)",
                                   kDoc, unit, std::string(64, '0')));
  }
  insert_asset(database, "b", "unit_render", "image/png", "3", "r/b.png");
  insert_asset(database, "a", "unit_render", "image/png", "3", "r/a.png");
  insert_asset(database, "c", "unit_render", "image/png", "1", "r/c.png");
  insert_asset(database, "jpeg", "unit_render", "image/jpeg", "2", "r/j.jpg");
  insert_asset(database, "loose", "unit_render", "image/png", "NULL", "r/l.png");
  insert_asset(database, "figure", "diagram", "image/png", "4", "r/f.png");
  auto renders = database::with_connection(database, [](sqlite::Connection& connection) {
    return list_unit_render_assets(connection, kDoc);
  });
  ASSERT_TRUE(renders);
  EXPECT_EQ(*renders, (std::vector<UnitRenderAsset>{{1, "c", "r/c.png", 10, std::nullopt},
                                                    {3, "a", "r/a.png", 10, std::nullopt}}));
  auto count = database::with_connection(database, [](sqlite::Connection& connection) {
    return count_non_render_source_assets(connection);
  });
  EXPECT_EQ(count.value(), 1);
}

TEST(SourceAssetReads, AssetFileMustBeTheRecordedImage) {
  tamrel::testing::TemporaryDirectory library;
  std::filesystem::create_directories(library / "assets");
  auto write_file = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(library / "assets" / name, std::ios::binary) << bytes;
  };
  const std::string image = "\x89PNG image bytes";
  write_file("ok.png", image);
  write_file("empty.png", "");
  write_file("huge.png", std::string(33'554'433, 'x'));
  const SourceAssetDescription good{"image/png", "assets/ok.png", static_cast<std::int64_t>(image.size()),
                                    sha256_hex(image)};
  auto read = read_canonical_source_asset(library.path(), good);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(read->begin(), read->end()), image);

  struct Case {
    const char* label;
    SourceAssetDescription asset;
    std::string code;
  };
  auto changed = [&](auto edit) {
    SourceAssetDescription asset = good;
    edit(asset);
    return asset;
  };
  std::string flipped = image;
  flipped[3] ^= 1;
  const std::vector<Case> cases = {
      {"empty file", changed([](auto& a) { a.relative_path = "assets/empty.png"; a.byte_size = 0; a.sha256 = sha256_hex(""); }),
       "document_source_asset_invalid"},
      {"over 32 MiB",
       changed([](auto& a) { a.relative_path = "assets/huge.png"; a.byte_size = 33'554'433; }),
       "document_source_asset_invalid"},
      {"recorded one byte longer", changed([](auto& a) { a.byte_size += 1; }), "document_source_asset_invalid"},
      {"recorded one byte shorter", changed([](auto& a) { a.byte_size -= 1; }), "document_source_asset_invalid"},
      {"changed byte", changed([&](auto& a) { a.sha256 = sha256_hex(flipped); }), "document_source_asset_invalid"},
      {"unsafe path", changed([](auto& a) { a.relative_path = "../x.png"; }), "document_source_asset_invalid"},
      {"absolute path", changed([](auto& a) { a.relative_path = "/etc/passwd"; }), "document_source_asset_invalid"},
      {"not an image", changed([](auto& a) { a.media_type = "application/pdf"; a.relative_path = "missing.pdf"; }),
       "document_source_asset_not_image"},
      {"missing file", changed([](auto& a) { a.relative_path = "assets/none.png"; }), "file_error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto refused = read_canonical_source_asset(library.path(), c.asset);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, c.code);
  }
}

}  // namespace
}  // namespace tamrel::document_canonical_store
