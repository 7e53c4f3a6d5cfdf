#include "document_ingestion/source_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "diagnostic_log_capture.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::document_ingestion {
namespace {

using tamrel::testing::TemporaryDirectory;

std::filesystem::path write_source(const TemporaryDirectory& scratch, const std::string& name,
                                   const std::string& bytes) {
  const auto path = scratch / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(SourceProbe, PdfProbeLooksOnlyAtTheFirstFiveBytes) {
  struct Case {
    const char* label;
    std::string bytes;
    bool is_pdf;
  };
  const std::vector<Case> cases = {
      {"empty file", "", false},
      {"four bytes", "%PDF", false},
      {"exact signature", "%PDF-", true},
      {"signature then anything", std::string("%PDF-\x00\xff garbage", 15), true},
      {"byte-order mark first", "\xEF\xBB\xBF%PDF-1.7", false},
      {"blank first", " %PDF-1.7", false},
      {"lower case", "%pdf-1.7", false},
      {"another format", "PK\x03\x04 zip", false},
  };
  TemporaryDirectory scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto answer = probe_pdf_source(kPdfSourceFormat, write_source(scratch, "source.pdf", c.bytes));
    ASSERT_TRUE(answer.has_value()) << answer.error().code;
    EXPECT_EQ(*answer, c.is_pdf);
  }
}

TEST(SourceProbe, AMissingOrUnreadablePdfIsAFileError) {
  TemporaryDirectory scratch;
  const testing::DiagnosticLogCapture capture;
  // A missing file fails to open; a directory opens but fails to read.
  for (const auto& path : {scratch / "missing.pdf", scratch.path()}) {
    SCOPED_TRACE(path.string());
    auto answer = probe_pdf_source(kPdfSourceFormat, path);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().code, "file_error");
    EXPECT_EQ(answer.error().message,
              "The file operation failed. See the tamrel diagnostic log for details.");
  }
  const auto events = capture.events("file_operation_failed");
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].find("fields")->find("ioError")->as_string(), "No such file or directory");
  EXPECT_EQ(events[1].find("fields")->find("ioError")->as_string(), "Is a directory");
}

TEST(SourceProbe, ProbesAskedAboutAnotherFormatAnswerFalseWithoutTouchingTheFile) {
  TemporaryDirectory scratch;
  // A missing file would be an error if either probe looked at it.
  const auto missing = scratch / "missing";
  int reads = 0;
  const ImageSetManifestReader reader = [&reads](const std::filesystem::path&) -> Result<void> {
    ++reads;
    return {};
  };
  for (const std::uint8_t format : {std::uint8_t{1}, kImageSetSourceFormat, std::uint8_t{255}}) {
    EXPECT_EQ(probe_pdf_source(format, missing), Result<bool>(false)) << int{format};
  }
  for (const std::uint8_t format : {kPdfSourceFormat, std::uint8_t{1}, std::uint8_t{13}}) {
    EXPECT_EQ(probe_image_set_source(format, missing, reader), Result<bool>(false)) << int{format};
  }
  EXPECT_EQ(reads, 0);
}

TEST(SourceProbe, ImageSetProbeAnswersTheManifestReadersVerdict) {
  TemporaryDirectory scratch;
  const auto manifest = write_source(scratch, "manifest.json", "{}");
  std::vector<std::filesystem::path> asked;
  const ImageSetManifestReader accepting =
      [&asked](const std::filesystem::path& path) -> Result<void> {
    asked.push_back(path);
    return {};
  };
  const ImageSetManifestReader refusing = [](const std::filesystem::path&) -> Result<void> {
    return fail("invalid_image_set", "The image set manifest is invalid.");
  };
  EXPECT_EQ(probe_image_set_source(kImageSetSourceFormat, manifest, accepting), Result<bool>(true));
  EXPECT_EQ(asked, std::vector<std::filesystem::path>{manifest});
  auto refused = probe_image_set_source(kImageSetSourceFormat, manifest, refusing);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            CommandError("invalid_image_set", "The image set manifest is invalid."));
}

}  // namespace
}  // namespace tamrel::document_ingestion
