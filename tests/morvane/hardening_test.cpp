// Hostile files against the extraction library: each is read in a child process whose peak
// memory is measured, so a regression shows as a figure rather than as a machine out of memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "archive_builders.h"
#include "morvane/core/config/adapter_config.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/core/mime/zip_container.h"
#include "morvane/engine/engine.h"
#include "morvane/extractors/plain_text.h"
#include "morvane/plugins/builtin_extractors.h"

#include "test_support.h"
#include "tests/support/child_memory.h"

namespace morvane {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

using tamrel::testing::ChildOutcome;
using tamrel::testing::run_in_child;

std::string extract_path_answer(const std::filesystem::path& path,
                                std::optional<std::string_view> mime_type = std::nullopt) {
  if (auto registered = ensure_default_extractors(); !registered) {
    return registered.error().to_string();
  }
  DocumentExtractorInput input;
  input.kind = ExtractorInputKind::Uri;
  input.uri = path.string();
  if (mime_type) input.mime_type = std::string(*mime_type);
  const auto result = engine_extract_input(std::move(input), build_adapter_extraction_config());
  if (!result) return result.error().to_string();
  return "ok";
}

constexpr std::uint64_t kMemoryBoundMib = 200;

std::string fmt_name(std::size_t index) {
  std::string name = "entry" + std::to_string(index);
  name.insert(5, 6 - std::min<std::size_t>(6, name.size() - 5), '0');
  return name;
}
constexpr std::string_view kDocTags = "text/vnd.docling.doctags";

TEST(Hardening, DocTagsTablesAreBoundedByTheCellBudget) {
  const testing::TempFolder folder;
  struct Case {
    std::string name;
    std::string content;
    std::string answer;
  };
  const std::vector<Case> cases = {
      // One wide row, then many narrow ones: padding would make 10,001 x 10,000 cells.
      {"wide.doctags",
       "<doctag><otsl>" + repeated("<fcel>x", 10'000) + "<nl>" +
           repeated("<fcel>y<nl>", 10'000) + "</otsl></doctag>",
       "Security violation: Too many table cells: 110000 (max: 100000)"},
      // One large cell merged to the right 5,000 times: within the cell budget, but copying its
      // text for every merge would hold a gigabyte.
      {"merged.doctags",
       "<doctag><otsl><fcel>" + std::string(200'000, 'm') + repeated("<lcel>", 5'000) +
           "<nl></otsl></doctag>",
       "Security violation: Content too large: 105000000 bytes (max: 104857600 bytes)"},
  };
  for (const auto& c : cases) {
    const auto path = folder.write(c.name, c.content);
    const ChildOutcome outcome = run_in_child([&] { return extract_path_answer(path, kDocTags); });
    EXPECT_EQ(outcome.answer, c.answer) << c.name;
    EXPECT_LT(outcome.growth_mib, kMemoryBoundMib) << c.name;
  }

  // A table within both budgets is still read whole, merged cells included; the file's type
  // comes from its path, as a DocTags file is XML-shaped.
  const auto small =
      folder.write("small.doctags", "<doctag><otsl><fcel>a<lcel><nl><ucel><fcel>b<nl></otsl></doctag>");
  EXPECT_EQ(run_in_child([&] { return extract_path_answer(small); }).answer, "ok");
}

void put_u64(std::string& out, std::uint64_t value) {
  testing::put_u32(out, static_cast<std::uint32_t>(value));
  testing::put_u32(out, static_cast<std::uint32_t>(value >> 32));
}

struct DirectoryPlace {
  std::uint64_t entries;
  std::uint64_t size;
  std::uint64_t offset;
};

// The archive's entries and directory, then a ZIP64 end record naming `zip64_directory`, its
// locator (pointing at `locator_target`, or at the record when absent), and a classic end
// record naming `classic_directory`.
std::string with_zip64_end(const testing::ZipArchiveBytes& zip, std::string extra_directory,
                           const DirectoryPlace& classic_directory,
                           const DirectoryPlace& zip64_directory,
                           std::optional<std::uint64_t> locator_target = std::nullopt) {
  std::string out = zip.bytes.substr(0, zip.end_record) + extra_directory;
  const std::uint64_t record = out.size();
  testing::put_u32(out, 0x06064b50);
  put_u64(out, 44);
  testing::put_u16(out, 45);
  testing::put_u16(out, 45);
  testing::put_u32(out, 0);
  testing::put_u32(out, 0);
  put_u64(out, zip64_directory.entries);
  put_u64(out, zip64_directory.entries);
  put_u64(out, zip64_directory.size);
  put_u64(out, zip64_directory.offset);
  testing::put_u32(out, 0x07064b50);
  testing::put_u32(out, 0);
  put_u64(out, locator_target.value_or(record));
  testing::put_u32(out, 1);
  testing::put_u32(out, 0x06054b50);
  testing::put_u16(out, 0);
  testing::put_u16(out, 0);
  testing::put_u16(out, static_cast<std::uint16_t>(classic_directory.entries));
  testing::put_u16(out, static_cast<std::uint16_t>(classic_directory.entries));
  testing::put_u32(out, static_cast<std::uint32_t>(classic_directory.size));
  testing::put_u32(out, static_cast<std::uint32_t>(classic_directory.offset));
  testing::put_u16(out, 0);
  return out;
}

TEST(Hardening, AZip64LocatorKeepsTheDirectoryBounds) {
  constexpr std::size_t kEntries = 20'000;
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(kEntries);
  for (std::size_t i = 0; i + 1 < kEntries; ++i) entries.emplace_back(fmt_name(i), "");
  entries.emplace_back("word/document.xml", "<w/>");
  const testing::ZipArchiveBytes many = testing::build_zip(entries);
  const DirectoryPlace whole{kEntries, many.end_record - many.central_directory,
                             many.central_directory};
  // A one-entry directory (the first entry's record again) for the classic end record to name.
  const std::size_t first_record = 46 + entries.front().first.size();
  const std::string small_directory = many.bytes.substr(many.central_directory, first_record);
  const DirectoryPlace small{1, first_record, many.end_record};

  const testing::ZipArchiveBytes document =
      testing::build_zip({{"filler.bin", std::string(8'192, 'f')}, {"word/document.xml", "<w/>"}});
  const DirectoryPlace document_directory{2, document.end_record - document.central_directory,
                                          document.central_directory};

  struct Case {
    std::string name;
    std::string bytes;
    std::string type;
  };
  const std::string docx =
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
  const std::vector<Case> cases = {
      {"classic.zip", many.bytes, "application/zip"},
      {"behind-locator.zip", with_zip64_end(many, small_directory, small, whole), "application/zip"},
      {"locator-outside.zip",
       with_zip64_end(document, "", document_directory, document_directory, 1ULL << 40),
       "application/zip"},
      // A writer that always adds ZIP64 records, in agreement with the classic one.
      {"consistent.zip", with_zip64_end(document, "", document_directory, document_directory),
       docx},
  };
  const testing::TempFolder folder;
  for (const auto& c : cases) {
    MemoryByteSource source(testing::byte_span(c.bytes));
    EXPECT_EQ(zip_central_directory_acceptable(source), c.type != "application/zip") << c.name;
    // The file's head holds no part name, so only the opened archive can name the type.
    const auto path = folder.write(c.name, c.bytes);
    const ChildOutcome outcome = run_in_child([&] {
      const auto type = detect_or_validate_mime(path, std::nullopt);
      return type ? *type : type.error().to_string();
    });
    EXPECT_EQ(outcome.answer, c.type) << c.name;
    EXPECT_LT(outcome.growth_mib, kMemoryBoundMib) << c.name;
  }
}

TEST(MorvaneTextExtract, BlankLinesCostNoMemoryAheadOfTheParagraphs) {
  // Seven million separators between blank lines, and no paragraph at all.
  const std::string blank = repeated(" \n\n", 7'000'000) + " ";
  const ChildOutcome outcome = run_in_child([&] {
    const auto document =
        extract_plain_text(testing::byte_span(blank), "text/plain", build_adapter_extraction_config());
    if (!document) return document.error().to_string();
    return std::to_string(document->elements.size());
  });
  EXPECT_EQ(outcome.answer, "0");
  EXPECT_LT(outcome.growth_mib, 64U);  // it was the space of seven million elements
}

TEST(Hardening, FifosDevicesAndFoldersAreRefusedAtOnce) {
  const testing::TempFolder folder;
  const auto fifo = folder.path() / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto directory = folder.path() / "folder.txt";
  std::filesystem::create_directory(directory);
  const std::string not_regular =
      "IO error: Not a regular file (a FIFO, socket or device cannot be read as a document)";
  struct Case {
    std::filesystem::path path;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {fifo, not_regular},
      {"/dev/zero", not_regular},
      {directory, "IO error: Is a directory"},
  };
  for (const auto& c : cases) {
    const ChildOutcome detected = run_in_child([&] {
      const auto type = detect_or_validate_mime(c.path, std::nullopt);
      return type ? *type : type.error().to_string();
    });
    EXPECT_EQ(detected.answer, c.answer) << c.path;
    // With the type given, the file is still opened without waiting and refused.
    const ChildOutcome extracted =
        run_in_child([&] { return extract_path_answer(c.path, "text/plain"); });
    EXPECT_EQ(extracted.answer, c.answer) << c.path;
  }
}

}  // namespace
}  // namespace morvane
