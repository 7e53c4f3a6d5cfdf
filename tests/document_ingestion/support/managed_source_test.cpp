#include "document_ingestion/support/managed_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "base/hash.h"
#include "tests/document_ingestion/persistence/persistence_fixture.h"
#include "document_ingestion/persistence/canonical_persistence.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::document_ingestion {
namespace {

using namespace testing;

std::string sha256sum_of(const std::filesystem::path& path) {
  std::string command = "sha256sum '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  char buffer[65] = {};
  const std::size_t read = std::fread(buffer, 1, 64, pipe);
  ::pclose(pipe);
  return std::string(buffer, read);
}

TEST(ManagedSourceHash, HashesTheWholeFileInOnePass) {
  tamrel::testing::TemporaryDirectory scratch;
  std::ofstream(scratch / "empty.pdf", std::ios::binary).flush();
  auto empty = hash_managed_source(scratch / "empty.pdf");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), CommandError("document_source_empty", "The managed source document is empty."));

  std::ofstream(scratch / "one.pdf", std::ios::binary) << "x";
  EXPECT_EQ(hash_managed_source(scratch / "one.pdf").value(), (ManagedSourceHash{1, sha256_hex("x")}));

  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) % 251);
  std::ofstream(scratch / "big.pdf", std::ios::binary) << big;
  std::filesystem::create_symlink(scratch / "big.pdf", scratch / "link.pdf");
  auto hashed = hash_managed_source(scratch / "link.pdf");
  ASSERT_TRUE(hashed);
  EXPECT_EQ(hashed->byte_size, static_cast<std::int64_t>(big.size()));
  EXPECT_EQ(hashed->sha256, sha256sum_of(scratch / "big.pdf"));

  EXPECT_EQ(hash_managed_source(scratch / "missing.pdf").error().code, "file_error");
}

TEST(ManagedSourceHash, AssetListsFollowUnitOrder) {
  auto database = library_with_document();
  CanonicalDocument record = fixture_record();
  record.assets[0].source_unit_number = 2;  // unit-render:000001 now on unit 2
  record.assets[1].source_unit_number.reset();
  record.assets[1].role = CanonicalAssetRole::Thumbnail;
  record.assets[2].source_unit_number = 1;
  record.semantic_chunks[0].source_locator.asset_ids.clear();
  record.blocks[1].asset_ids.clear();
  document_canonical::testing::seal(record);
  ASSERT_TRUE(persist_canonical_document(database, kDocumentId, record, std::monostate{}, DocumentFormat::Pdf, kNow,
                                         false));
  auto assets = list_document_source_assets(database, kDocumentId);
  ASSERT_TRUE(assets);
  std::vector<std::string> ids;
  for (const auto& asset : *assets) ids.push_back(asset.asset_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"unit-render:000002", "fig-2", "unit-render:000001"}));
  EXPECT_EQ(list_document_unit_renders(database, kDocumentId).value(),
            (std::vector<std::string>{"documents/" + kDocumentId + "/renders/000001.png"}));
  EXPECT_TRUE(list_document_unit_renders(database, std::string(32, '9')).value().empty());
}

}  // namespace
}  // namespace tamrel::document_ingestion
