#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "archive_builders.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/core/mime/zip_container.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::build_zip;
using testing::EndRecordField;
using testing::TempFolder;
using Entries = std::vector<std::pair<std::string, std::string>>;

class MorvaneZip : public testing::WithRecordedEvents {};

constexpr std::string_view kDocx =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
constexpr std::string_view kOdt = "application/vnd.oasis.opendocument.text";

std::span<const std::uint8_t> span_of(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::optional<std::string_view> sniff(const std::string& bytes) {
  return sniff_zip_entries_mime(span_of(bytes));
}

// The same identification over a file on disk.
std::optional<std::string_view> identify_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const auto answer = identify_zip_container_file(fd);
  ::close(fd);
  return answer;
}

Entries many_entries(std::size_t count) {
  Entries entries = {{"word/document.xml", "<w/>"}};
  for (std::size_t i = 1; i < count; ++i) entries.emplace_back("f" + std::to_string(i), "");
  return entries;
}

struct SniffCase {
  std::string name;
  Entries entries;
  std::optional<std::string_view> answer;
};

TEST_F(MorvaneZip, EntryNamesAndMimetypeDecide) {
  const std::vector<SniffCase> cases = {
      {"odt", {{"mimetype", std::string(kOdt)}, {"content.xml", "<x/>"}}, kOdt},
      {"ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}},
       "application/vnd.oasis.opendocument.spreadsheet"},
      {"odp", {{"mimetype", "application/vnd.oasis.opendocument.presentation"}},
       "application/vnd.oasis.opendocument.presentation"},
      {"mimetype not first", {{"content.xml", "<x/>"}, {"mimetype", std::string(kOdt)}}, kOdt},
      {"mimetype with a line feed", {{"mimetype", std::string(kOdt) + "\n"}}, std::nullopt},
      {"mimetype over 47 bytes",
       {{"mimetype", "application/vnd.oasis.opendocument.presentation!"}, {"word/document.xml", ""}},
       kDocx},
      {"other mimetype, Word part", {{"mimetype", "application/x-other"}, {"word/document.xml", ""}},
       kDocx},
      {"docx", {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w/>"}}, kDocx},
      {"xlsx", {{"xl/workbook.xml", ""}},
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"pptx", {{"ppt/presentation.xml", ""}},
       "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"numbers", {{"Index/CalculationEngine.iwa", ""}, {"Index/Document.iwa", ""}},
       "application/x-iwork-numbers-sffnumbers"},
      {"keynote", {{"Index/Presentation.iwa", ""}}, "application/x-iwork-keynote-sffkey"},
      {"keynote slide", {{"Index/Slide-12.iwa", ""}}, "application/x-iwork-keynote-sffkey"},
      {"keynote bare slide prefix", {{"Index/Slide_", ""}}, "application/x-iwork-keynote-sffkey"},
      {"pages", {{"Index/Document.iwa", ""}}, "application/x-iwork-pages-sffpages"},
      {"OOXML and iWork names", {{"Index/Document.iwa", ""}, {"word/document.xml", ""}}, kDocx},
      {"names are case-sensitive", {{"Word/Document.xml", ""}}, std::nullopt},
      {"plain archive", {{"notes.txt", "hello"}}, std::nullopt},
      {"empty archive", {}, std::nullopt},
      {"two mimetype entries", {{"mimetype", std::string(kOdt)}, {"mimetype", std::string(kOdt)}},
       std::nullopt},
  };
  const TempFolder folder;
  for (const auto& c : cases) {
    const auto zip = build_zip(c.entries);
    EXPECT_EQ(sniff(zip.bytes), c.answer) << c.name;
    EXPECT_EQ(identify_file(folder.write("case.zip", zip.bytes)), c.answer) << c.name;
  }
}

struct DamageCase {
  std::string name;
  std::function<void(testing::ZipArchiveBytes&)> damage;
};

TEST_F(MorvaneZip, StructuralChecksRefuseDamagedArchives) {
  const auto set16 = [](std::size_t field, std::uint16_t value) {
    return [=](testing::ZipArchiveBytes& zip) {
      testing::set_u16(zip.bytes, zip.end_record + field, value);
    };
  };
  const auto set32 = [](std::size_t field, std::uint32_t value) {
    return [=](testing::ZipArchiveBytes& zip) {
      testing::set_u32(zip.bytes, zip.end_record + field, value);
    };
  };
  const std::vector<DamageCase> cases = {
      {"bytes after the end record", [](auto& zip) { zip.bytes += "x"; }},
      {"second disk", set16(EndRecordField::kThisDisk, 1)},
      {"directory on another disk", set16(EndRecordField::kDirectoryDisk, 1)},
      {"entries on this disk differ", set16(EndRecordField::kEntriesHere, 1)},
      {"more entries than the directory holds",
       [](auto& zip) {
         testing::set_u16(zip.bytes, zip.end_record + EndRecordField::kEntriesHere, 3);
         testing::set_u16(zip.bytes, zip.end_record + EndRecordField::kEntriesTotal, 3);
       }},
      {"directory of 100 MiB + 1", set32(EndRecordField::kDirectorySize, 104'857'601)},
      {"offset plus size past the end",
       [](auto& zip) {
         testing::set_u32(zip.bytes, zip.end_record + EndRecordField::kDirectoryOffset,
                          static_cast<std::uint32_t>(zip.bytes.size()));
       }},
      {"offset at the top of the 32-bit range", set32(EndRecordField::kDirectoryOffset, 0xFFFFFFFF)},
      {"truncated end record", [](auto& zip) { zip.bytes.resize(zip.bytes.size() - 5); }},
      {"header without its signature", [](auto& zip) { zip.bytes[zip.central_directory] = 'X'; }},
      {"name length past the directory",
       [](auto& zip) { testing::set_u16(zip.bytes, zip.central_directory + 28, 0xFFFF); }},
      {"all three lengths at their maximum",
       [](auto& zip) {
         for (const std::size_t field : {28, 30, 32}) {
           testing::set_u16(zip.bytes, zip.central_directory + field, 0xFFFF);
         }
       }},
      {"smaller than an end record", [](auto& zip) { zip.bytes = zip.bytes.substr(0, 21); }},
      {"no end record", [](auto& zip) { zip.bytes.resize(zip.end_record); }},
  };
  const TempFolder folder;
  for (const auto& c : cases) {
    auto zip = build_zip({{"word/document.xml", "<w/>"}, {"media/a.png", "png"}});
    ASSERT_EQ(sniff(zip.bytes), kDocx);
    c.damage(zip);
    EXPECT_EQ(sniff(zip.bytes), std::nullopt) << c.name;
    EXPECT_EQ(identify_file(folder.write("damaged.docx", zip.bytes)), std::nullopt) << c.name;
  }
}

TEST_F(MorvaneZip, CommentMustEndExactlyAtTheEnd) {
  EXPECT_EQ(sniff(build_zip({{"word/document.xml", ""}}, "a comment").bytes), kDocx);
  // A fake end-record signature inside the comment is the one nearest the end, and it fails.
  EXPECT_EQ(sniff(build_zip({{"word/document.xml", ""}}, "PK\x05\x06 fake record").bytes),
            std::nullopt);
}

TEST_F(MorvaneZip, EntryLimitIsTenThousand) {
  const TempFolder folder;
  const auto at_limit = build_zip(many_entries(10'000));
  const auto over_limit = build_zip(many_entries(10'001));
  EXPECT_EQ(sniff(at_limit.bytes), kDocx);
  EXPECT_EQ(sniff(over_limit.bytes), std::nullopt);
  // On disk the directory (far over one read window) is read in windows by both walks.
  EXPECT_EQ(identify_file(folder.write("at_limit.docx", at_limit.bytes)), kDocx);
  EXPECT_EQ(identify_file(folder.write("over_limit.docx", over_limit.bytes)), std::nullopt);
}

// A source that reports a size and counts reads, to show what is read.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::uint64_t size) : size_(size) {}
  [[nodiscard]] std::uint64_t size() const override { return size_; }
  bool read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
    ++reads;
    bytes_read += out.size();
    if (offset + out.size() > size_) return false;
    std::fill(out.begin(), out.end(), 0);
    return true;
  }
  int reads = 0;
  std::uint64_t bytes_read = 0;

 private:
  std::uint64_t size_;
};

TEST_F(MorvaneZip, ArchiveOverTheSizeLimitIsRefusedBeforeAnyRead) {
  CountingSource too_large(ZipLimits::kMaxArchiveBytes + 1);
  EXPECT_FALSE(zip_central_directory_acceptable(too_large));
  EXPECT_EQ(too_large.reads, 0);

  CountingSource too_small(21);
  EXPECT_FALSE(zip_central_directory_acceptable(too_small));
  EXPECT_EQ(too_small.reads, 0);

  // At the limit the end window is read, and nothing more when no record is found.
  CountingSource at_limit(ZipLimits::kMaxArchiveBytes);
  EXPECT_FALSE(zip_central_directory_acceptable(at_limit));
  EXPECT_EQ(at_limit.reads, 1);
  EXPECT_EQ(at_limit.bytes_read, ZipLimits::kEndRecordWindow);
}

TEST_F(MorvaneZip, FilesThatFailStrictIdentificationKeepWhatTheirHeadSays) {
  const TempFolder folder;
  const auto odt = build_zip({{"mimetype", std::string(kOdt)}, {"content.xml", "<x/>"}});
  const auto docx = build_zip({{"word/document.xml", "<w/>"}});
  const auto plain = build_zip({{"notes.txt", "hello"}});

  // Bytes after the end record: the head decides.
  EXPECT_EQ(detect_or_validate_mime(folder.write("junk.odt", odt.bytes + "junk"), std::nullopt)
                .value(),
            "application/zip");
  EXPECT_EQ(detect_or_validate_mime(folder.write("junk.docx", docx.bytes + "junk"), std::nullopt)
                .value(),
            kDocx);

  // Over 500 MiB (a sparse file): refused by the size check, the head's answer stands.
  const auto large = folder.write("large.docx", plain.bytes);
  ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(ZipLimits::kMaxArchiveBytes + 1)), 0);
  EXPECT_EQ(identify_file(large), std::nullopt);
  EXPECT_EQ(detect_or_validate_mime(large, std::nullopt).value(), "application/zip");
}

TEST_F(MorvaneZip, ContainerIdentificationReachesPastTheHead) {
  // The Word part lies beyond the first 4,096 bytes, so only the whole file tells.
  const auto zip = build_zip({{"media/image1.png", std::string(10'000, 'p')},
                              {"word/document.xml", "<w/>"}});
  const TempFolder folder;
  for (const std::string name : {"report.docx", "report.zip", "report.bin.txt"}) {
    EXPECT_EQ(detect_or_validate_mime(folder.write(name, zip.bytes), std::nullopt).value(), kDocx)
        << name;
  }
  const auto events = sink_->with_message("extension/content MIME disagree; preferring content");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].field("magic_mime")->text, kDocx);
}

}  // namespace
}  // namespace morvane
