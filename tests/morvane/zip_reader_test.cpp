#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive_builders.h"
#include "libzip_builder.h"
#include "morvane/core/zip/zip_archive.h"

namespace morvane {
namespace {

using testing::build_zip;
using testing::central_record_offset;
using testing::set_u16;
using testing::set_u32;
using testing::write_zip_with_libzip;

// Central-directory record fields.
constexpr std::size_t kCentralFlags = 8;
constexpr std::size_t kCentralMethod = 10;
constexpr std::size_t kCentralCompressed = 20;
constexpr std::size_t kCentralUncompressed = 24;
constexpr std::size_t kCentralLocalOffset = 42;
constexpr std::size_t kLocalFlags = 6;
constexpr std::size_t kLocalUncompressed = 22;

ZipArchive open_archive(const std::string& bytes) {
  auto archive = ZipArchive::open_memory(std::string_view(bytes));
  if (!archive) throw std::runtime_error("the archive does not open: " + archive.error());
  return std::move(*archive);
}

std::string read_text_or_error(ZipArchive& archive, std::string_view name) {
  auto part = read_package_part(archive, name, "core.xml");
  if (!part) return "error: " + part.error().to_string();
  if (!*part) return "absent";
  return **part;
}

TEST(MorvaneZipReader, PartsAreFoundByTheirExactStoredName) {
  auto bytes = build_zip({{"docProps/core.xml", "<c/>"},
                          {"secret.xml", "<s/>"},
                          {"utf16.xml", std::string("\xFF\xFE<\0a\0/\0>\0", 10)},
                          {"cut.xml", "ab\xC3\xA9"}})
                   .bytes;
  // Traditional encryption flagged on "secret.xml": the entry cannot be opened without a key.
  const std::size_t secret_central = central_record_offset(bytes, 1);
  set_u16(bytes, secret_central + kCentralFlags, 1);
  const std::size_t secret_local = bytes.find("secret.xml") - 30;
  set_u16(bytes, secret_local + kLocalFlags, 1);
  ZipArchive archive = open_archive(bytes);

  struct Case {
    std::string_view name;
    std::string_view result;
  };
  const Case cases[] = {
      {"docProps/core.xml", "<c/>"},
      {"docProps/Core.xml", "absent"},
      {"/docProps/core.xml", "absent"},
      {"docProps\\core.xml", "absent"},
      {"missing.xml", "absent"},
      {"secret.xml", "absent"},
      {"utf16.xml", "error: Parsing error: Failed to read core.xml: stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text_or_error(archive, c.name), c.result) << c.name;

  // A cut that splits a multi-byte character leaves bytes that are not UTF-8.
  EXPECT_EQ(read_zip_entry_capped(archive, "cut.xml", 3).error(),
            "stream did not contain valid UTF-8");
  EXPECT_EQ(read_zip_entry_capped(archive, "cut.xml", 2).value(), "ab");

  EXPECT_EQ(list_archive_entry_names(archive),
            (std::vector<std::string>{"docProps/core.xml", "utf16.xml", "cut.xml"}));
  EXPECT_EQ(zip_entry_name_at(archive, 4), std::nullopt);
  EXPECT_EQ(zip_entry_name_under_prefix(archive, "docProps/", 0), "docProps/core.xml");
  EXPECT_EQ(zip_entry_name_under_prefix(archive, "docProps/core.xml", 0), std::nullopt);
  EXPECT_EQ(zip_entry_name_under_prefix(archive, "docProps/", 1), std::nullopt);
}

TEST(MorvaneZipReader, LargePartIsCutAtTheLimitWithoutNotice) {
  const std::string data(104'857'601, 'a');
  const std::string bytes = write_zip_with_libzip({{"word/document.xml", data, true}});
  ZipArchive archive = open_archive(bytes);
  const auto part = read_package_part(archive, "word/document.xml", "document.xml");
  ASSERT_TRUE(part);
  ASSERT_TRUE(*part);
  EXPECT_EQ((*part)->size(), 104'857'600u);
}

TEST(MorvaneZipReader, DataBeyondTheDeclaredSizeIsAReadFailure) {
  const std::string zeros(10 << 20, '\0');
  std::string bytes =
      write_zip_with_libzip({{"word/document.xml", zeros, true}, {"small.xml", "<x/>", false}});
  // The entry now claims 100 bytes while its deflate stream still inflates to 10 MiB.
  set_u32(bytes, central_record_offset(bytes, 0) + kCentralUncompressed, 100);
  set_u32(bytes, kLocalUncompressed, 100);
  ZipArchive archive = open_archive(bytes);
  const auto part = read_package_part(archive, "word/document.xml", "word/document.xml");
  ASSERT_FALSE(part);
  EXPECT_EQ(part.error().to_string(),
            "Parsing error: Failed to read word/document.xml: entry data exceed the declared size "
            "of 100 bytes");
  // A stored entry that claims less than it holds fails the same way.
  std::string stored = build_zip({{"a.xml", "<abcdef/>"}}).bytes;
  set_u32(stored, central_record_offset(stored, 0) + kCentralUncompressed, 4);
  ZipArchive small = open_archive(stored);
  EXPECT_EQ(read_zip_entry_capped(small, "a.xml").error(),
            "entry data exceed the declared size of 4 bytes");
}

std::string validation_text(const std::string& bytes, const SecurityLimits& limits = {}) {
  ZipArchive archive = open_archive(bytes);
  const auto totals = validate_archive_limits(limits, archive);
  if (!totals) return totals.error().text();
  return "ok " + std::to_string(totals->entries) + " " + std::to_string(totals->uncompressed) +
         " " + std::to_string(totals->compressed);
}

// A stored archive whose central directory declares the given sizes.
std::string with_declared_sizes(std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes,
                                std::uint16_t method = 8) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < sizes.size(); ++i) entries.emplace_back("e" + std::to_string(i), "x");
  std::string bytes = build_zip(entries).bytes;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::size_t record = central_record_offset(bytes, i);
    set_u16(bytes, record + kCentralMethod, method);
    set_u32(bytes, record + kCentralCompressed, sizes[i].first);
    set_u32(bytes, record + kCentralUncompressed, sizes[i].second);
  }
  return bytes;
}

TEST(MorvaneZipReader, ArchiveValidation) {
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 10'001; ++i) many.emplace_back("f" + std::to_string(i), "");
  const std::string many_bytes = build_zip(many).bytes;
  EXPECT_EQ(validation_text(many_bytes), "Archive has too many files: 10001 (max: 10000)");
  EXPECT_EQ(validation_text(many_bytes, {.max_files_in_archive = 10'001}), "ok 10001 0 0");

  struct Case {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // compressed, uncompressed
    SecurityLimits limits;
    std::string_view text;
  };
  const Case cases[] = {
      {{{1, 100}, {1, 1}}, {}, "ok 2 101 2"},
      {{{1, 101}}, {}, "Potential ZIP bomb detected: compressed 1B -> uncompressed 101B (ratio: 101.0:1)"},
      {{{0, 1}}, {}, "Potential ZIP bomb detected: compressed 0B -> uncompressed 1B (ratio: inf:1)"},
      // An empty entry has no ratio, whatever its compressed size.
      {{{0, 0}, {5, 0}}, {}, "ok 2 0 5"},
      {{{1'048'576, 99'614'720}, {1'048'576, 99'614'720}, {1'048'576, 99'614'720},
        {1'048'576, 99'614'720}, {1'048'576, 99'614'720}, {1'048'576, 99'614'720}},
       {},
       "Archive too large: 597688320 bytes (max: 524288000 bytes)"},
      {{{10, 1000}, {10, 1000}},
       {.max_archive_size = 1999},
       "Archive too large: 2000 bytes (max: 1999 bytes)"},
      {{{10, 1000}, {10, 1000}}, {.max_archive_size = 2000}, "ok 2 2000 20"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validation_text(with_declared_sizes(c.sizes), c.limits), c.text) << c.text;
  }
}

TEST(MorvaneZipReader, TotalsSaturateInsteadOfWrapping) {
  const SecurityLimits unlimited{.max_archive_size = std::numeric_limits<std::uint64_t>::max(),
                                 .max_compression_ratio = std::numeric_limits<std::uint64_t>::max()};
  // Each entry declares 4 GiB - 2 (the largest size without a ZIP64 record): the sum is kept in
  // 64 bits.
  const std::string bytes = with_declared_sizes(
      {{1, 0xFFFFFFFE}, {1, 0xFFFFFFFE}, {1, 0xFFFFFFFE}, {1, 0xFFFFFFFE}});
  EXPECT_EQ(validation_text(bytes, unlimited), "ok 4 17179869176 4");

  // Two entries of 2^63 declared bytes each (ZIP64 records): the sum holds at 2^64 - 1.
  std::string zip64;
  std::string central;
  const std::uint64_t huge = std::uint64_t{1} << 63;
  const auto put_u64 = [](std::string& out, std::uint64_t value) {
    testing::put_u32(out, static_cast<std::uint32_t>(value));
    testing::put_u32(out, static_cast<std::uint32_t>(value >> 32));
  };
  for (const std::string name : {"a", "b"}) {
    const auto offset = static_cast<std::uint32_t>(zip64.size());
    std::string extra;
    testing::put_u16(extra, 1);
    testing::put_u16(extra, 16);
    put_u64(extra, huge);
    put_u64(extra, 1);
    for (std::string* out : {&zip64, &central}) {
      const bool local = out == &zip64;
      testing::put_u32(*out, local ? 0x04034b50 : 0x02014b50);
      if (!local) testing::put_u16(*out, 45);
      for (const std::uint16_t v : {45, 0, 8, 0, 0x21}) testing::put_u16(*out, v);
      for (const std::uint32_t v : {0u, 0xFFFFFFFFu, 0xFFFFFFFFu}) testing::put_u32(*out, v);
      testing::put_u16(*out, 1);
      testing::put_u16(*out, static_cast<std::uint16_t>(extra.size()));
      if (!local) {
        for (const std::uint16_t v : {0, 0, 0}) testing::put_u16(*out, v);
        testing::put_u32(*out, 0);
        testing::put_u32(*out, offset);
      }
      *out += name + extra;
      if (local) *out += "x";
    }
  }
  const auto directory_offset = static_cast<std::uint32_t>(zip64.size());
  zip64 += central;
  testing::put_u32(zip64, 0x06054b50);
  for (const std::uint16_t v : {0, 0, 2, 2}) testing::put_u16(zip64, v);
  testing::put_u32(zip64, static_cast<std::uint32_t>(central.size()));
  testing::put_u32(zip64, directory_offset);
  testing::put_u16(zip64, 0);
  EXPECT_EQ(validation_text(zip64, unlimited), "ok 2 18446744073709551615 2");
}

TEST(MorvaneZipReader, EntryWhoseDataCannotBeLocatedIsUnreadable) {
  std::string bytes = build_zip({{"a", "1"}, {"b", "2"}}).bytes;
  set_u32(bytes, central_record_offset(bytes, 1) + kCentralLocalOffset, 0x00FFFFFF);
  const std::string text = validation_text(bytes);
  EXPECT_TRUE(text.starts_with("Archive entry 1 could not be read for security accounting: "))
      << text;
  EXPECT_GT(text.size(), std::string_view("Archive entry 1 could not be read for security accounting: ").size());
}

TEST(MorvaneZipReader, NotAnArchive) {
  const auto archive = ZipArchive::open_memory(std::string_view("plain text, not a zip"));
  ASSERT_FALSE(archive);
  EXPECT_FALSE(archive.error().empty());
}

}  // namespace
}  // namespace morvane
