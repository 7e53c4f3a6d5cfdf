#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "archive_builders.h"
#include "morvane/core/ole/compound_file.h"
#include "morvane/extraction/office/office_package.h"

namespace morvane {
namespace {

using testing::build_compound_streams;
using testing::set_u32;

std::span<const std::uint8_t> span_of(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::string detected(const std::string& bytes) {
  const auto detection = detect_ole_compound_mime(span_of(bytes));
  if (!detection) return "-";
  return detection->mime_type + " " + std::to_string(detection->bytes.size());
}

// Offsets in a file of build_compound_streams: sector 0 holds the allocation table, sector 1 the
// directory.
constexpr std::size_t kFat = 512;
constexpr std::size_t kDirectory = 1024;
std::size_t entry_field(std::size_t entry, std::size_t field) { return kDirectory + entry * 128 + field; }
constexpr std::size_t kChild = 76;
constexpr std::size_t kStart = 116;
constexpr std::size_t kSize = 120;

TEST(MorvaneOle, StreamsReadBackFromTheMiniStreamAndRegularSectors) {
  std::string big(5000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const std::string bytes =
      build_compound_streams({{"WordDocument", "abc"}, {"Data", big}, {"1Table", std::string(100, 'x')}});
  auto file = CompoundFile::open(span_of(bytes));
  ASSERT_TRUE(file) << file.error();
  const auto lookup = [&](std::string_view name) { return file->find_child(0, name).value(); };
  EXPECT_EQ(lookup("worddocument"), 1u);
  EXPECT_EQ(lookup("DATA"), 2u);
  EXPECT_EQ(lookup("Missing"), kNoCompoundEntry);
  EXPECT_EQ(file->find_path("1table").value(), 3u);
  const auto as_text = [&](std::uint32_t index) {
    const auto stream = file->read_stream(index).value();
    return std::string(stream.begin(), stream.end());
  };
  EXPECT_EQ(as_text(1), "abc");
  EXPECT_EQ(as_text(2), big);
  EXPECT_EQ(as_text(3), std::string(100, 'x'));
  EXPECT_FALSE(file->read_stream(0));  // the root is a storage
}

TEST(MorvaneOle, CompoundFilesAreTypedByTheirRootStreams) {
  const std::string docx =
      testing::build_zip({{"[Content_Types].xml", "<Types/>"},
                          {"word/document.xml", "<w:document/>"}})
          .bytes;
  struct Case {
    std::vector<std::pair<std::string, std::string>> streams;
    std::string result;
  };
  const Case cases[] = {
      {{{"WordDocument", "abc"}}, "application/msword"},
      {{{"WORDDOCUMENT", "abc"}}, "application/msword"},
      {{{"PowerPoint Document", "x"}}, "application/vnd.ms-powerpoint"},
      {{{"Workbook", "x"}}, "application/vnd.ms-excel"},
      {{{"Book", "x"}}, "application/vnd.ms-excel"},
      {{{"Book", "x"}, {"WordDocument", "y"}}, "application/msword"},
      {{{"Package", docx}},
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document " +
           std::to_string(docx.size())},
      // A "Package" stream decides alone, even when it is empty or holds nothing typable.
      {{{"Package", ""}, {"WordDocument", "abc"}}, "-"},
      {{{"Package", std::string("\xFF\xFE\x00\x01", 4)}, {"WordDocument", "abc"}}, "-"},
      {{{"Equation Native", "x"}}, "-"},
      {{}, "-"},
  };
  for (const auto& c : cases) {
    const std::string bytes = build_compound_streams(c.streams);
    const std::string expected = c.result == "-" || c.result.find(' ') != std::string::npos
                                     ? c.result
                                     : c.result + " " + std::to_string(bytes.size());
    EXPECT_EQ(detected(bytes), expected) << c.result;
  }
  EXPECT_EQ(detected("plain text"), "-");
}

TEST(MorvaneOle, DamagedChainsAndDirectoriesEndReading) {
  const std::string zip =
      testing::build_zip({{"[Content_Types].xml", "<Types/>"},
                          {"word/document.xml", std::string(5000, ' ') + "<w:document/>"}})
          .bytes;
  ASSERT_GE(zip.size(), 4096u);
  const std::string good = build_compound_streams({{"Package", zip}});
  ASSERT_NE(detected(good), "-");
  const std::size_t sectors = (zip.size() + 511) / 512;  // the stream starts at sector 2

  struct Case {
    std::string_view what;
    std::size_t at;
    std::uint32_t value;
    std::string_view error;  // of open, or of reading the stream
  };
  const Case cases[] = {
      {"FAT cycle", kFat + 4 * (2 + sectors - 1), 2, "sector chain loops at sector 2"},
      {"directory names itself as a child", entry_field(0, kChild), 0, "directory tree loops at entry 0"},
      {"sector past the end", entry_field(1, kStart), 9999, "sector 9999 lies outside the file"},
      {"mini stream larger than its chain", entry_field(0, kSize), 1'000'000,
       "mini stream larger than its chain"},
      {"stream longer than the file", entry_field(1, kSize), 0x7FFFFFFF,
       "stream size 2147483647 exceeds the file"},
      {"stream longer than its chain", entry_field(1, kSize), static_cast<std::uint32_t>(sectors * 512 + 1),
       "stream larger than its chain"},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    set_u32(bytes, c.at, c.value);
    EXPECT_EQ(detected(bytes), "-") << c.what;
    auto file = CompoundFile::open(span_of(bytes));
    std::string error;
    if (!file) {
      error = file.error();
    } else {
      const auto index = file->find_child(0, "Package");
      if (!index) {
        error = index.error();
      } else {
        const auto stream = file->read_stream(*index);
        error = stream ? "read" : stream.error();
      }
    }
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(MorvaneOle, StreamSizeOfTwoToTheSixtyThird) {
  // A version-3 file keeps sizes in 32 bits; the upper half, which old writers left unset, is
  // ignored, so a "Package" stream declared as 2^63 bytes reads as empty and types nothing.
  const std::string zip =
      testing::build_zip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w/>"}}).bytes;
  std::string bytes = build_compound_streams({{"Package", zip}});
  ASSERT_NE(detected(bytes), "-");
  set_u32(bytes, entry_field(1, kSize), 0);
  set_u32(bytes, entry_field(1, kSize) + 4, 0x80000000);
  EXPECT_EQ(detected(bytes), "-");
}

TEST(MorvaneOle, MiniStreamLargerThanItsChainIsRefused) {
  std::string bytes = build_compound_streams({{"WordDocument", "abc"}});
  // The mini stream occupies one sector; claim three.
  set_u32(bytes, entry_field(0, kSize), 3 * 512);
  const auto file = CompoundFile::open(span_of(bytes));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), "mini stream larger than its chain");
}

TEST(MorvaneOle, HeaderChecks) {
  const std::string good = build_compound_streams({{"WordDocument", "abc"}});
  struct Case {
    std::size_t at;
    std::uint32_t value;
    std::string_view error;
  };
  const Case cases[] = {
      {0, 0, "not a compound file"},
      {0x1C, 0x1234, "bad byte order mark"},
      {0x2C, 1000, "allocation table larger than the file"},
      {0x30, 0xFFFFFFFE, "empty directory"},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    if (c.at == 0x1C) {
      testing::set_u16(bytes, c.at, static_cast<std::uint16_t>(c.value));
    } else {
      set_u32(bytes, c.at, c.value);
    }
    const auto file = CompoundFile::open(span_of(bytes));
    ASSERT_FALSE(file) << c.error;
    EXPECT_EQ(file.error(), c.error);
  }
  EXPECT_FALSE(CompoundFile::open(span_of(good.substr(0, 511))));
}

}  // namespace
}  // namespace morvane
