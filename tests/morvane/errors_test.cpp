#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "morvane/core/error/extraction_error.h"

namespace morvane {
namespace {

using Kind = ExtractionError::Kind;

struct ErrorCase {
  std::function<ExtractionError()> make;
  Kind kind;
  std::string text;
  std::string error_type;
};

TEST(MorvaneErrors, EveryKindHasItsTextAndErrorType) {
  const std::vector<ErrorCase> cases = {
      {[] { return ExtractionError::io(IoError::not_found("File does not exist: /x.pdf")); },
       Kind::Io, "IO error: File does not exist: /x.pdf", "io"},
      {[] { return ExtractionError::parsing("bad table"); }, Kind::Parsing,
       "Parsing error: bad table", "other"},
      {[] { return ExtractionError::ocr("no engine"); }, Kind::Ocr, "OCR error: no engine", "other"},
      {[] { return ExtractionError::validation("v"); }, Kind::Validation, "Validation error: v",
       "validation"},
      {[] { return ExtractionError::cache("c"); }, Kind::Cache, "Cache error: c", "other"},
      {[] { return ExtractionError::image_processing("i"); }, Kind::ImageProcessing,
       "Image processing error: i", "other"},
      {[] { return ExtractionError::serialization("s"); }, Kind::Serialization,
       "Serialization error: s", "other"},
      {[] { return ExtractionError::missing_dependency("m"); }, Kind::MissingDependency,
       "Missing dependency: m", "other"},
      {[] { return ExtractionError::plugin("crashed", "docx-extractor"); }, Kind::PluginError,
       "Plugin error in 'docx-extractor': crashed", "other"},
      {[] { return ExtractionError::plugin("crashed", ""); }, Kind::PluginError,
       "Plugin error in '': crashed", "other"},
      {[] { return ExtractionError::lock_poisoned(""); }, Kind::LockPoisoned, "Lock poisoned: ",
       "other"},
      {[] { return ExtractionError::unsupported_format("text/x-foo"); }, Kind::UnsupportedFormat,
       "Unsupported format: text/x-foo", "unsupported_format"},
      {[] { return ExtractionError::embedding("e"); }, Kind::Embedding, "Embedding error: e",
       "other"},
      {[] { return ExtractionError::reranking("r"); }, Kind::Reranking, "Reranking error: r",
       "other"},
      {[] { return ExtractionError::transcription("t"); }, Kind::Transcription,
       "Transcription error: t", "other"},
      {[] { return ExtractionError::timeout(30012, 30000); }, Kind::Timeout,
       "Extraction timed out after 30012ms (limit: 30000ms)", "timeout"},
      {[] { return ExtractionError::cancelled(); }, Kind::Cancelled, "Extraction cancelled",
       "cancelled"},
      {[] { return ExtractionError::security("too big"); }, Kind::Security,
       "Security violation: too big", "security"},
      {[] { return ExtractionError::other("plain words"); }, Kind::Other, "plain words", "other"},
      {[] { return ExtractionError::other(""); }, Kind::Other, "", "other"},
  };
  for (const auto& c : cases) {
    const ExtractionError error = c.make();
    EXPECT_EQ(error.kind(), c.kind) << c.text;
    EXPECT_EQ(error.to_string(), c.text);
    EXPECT_EQ(error.error_type(), c.error_type) << c.text;
  }
}

TEST(MorvaneErrors, KindOrdinalsFollowDeclarationOrder) {
  EXPECT_EQ(static_cast<int>(Kind::Io), 0);
  EXPECT_EQ(static_cast<int>(Kind::Validation), 3);
  EXPECT_EQ(static_cast<int>(Kind::UnsupportedFormat), 10);
  EXPECT_EQ(static_cast<int>(Kind::Timeout), 14);
  EXPECT_EQ(static_cast<int>(Kind::Cancelled), 15);
  EXPECT_EQ(static_cast<int>(Kind::Security), 16);
  EXPECT_EQ(static_cast<int>(Kind::Other), 17);
  EXPECT_EQ(ExtractionError::timeout(1, 2).kind_name(), "Timeout");
}

TEST(MorvaneErrors, CauseIsCarriedButNeverShown) {
  const ExtractionError error =
      ExtractionError::parsing("broken part", std::make_unique<TextCause>("zip: bad offset"));
  EXPECT_EQ(error.to_string(), "Parsing error: broken part");
  ASSERT_NE(error.cause(), nullptr);
  EXPECT_EQ(error.cause()->text(), "zip: bad offset");

  // Copies own their own cause.
  const ExtractionError copy = error;
  ASSERT_NE(copy.cause(), nullptr);
  EXPECT_NE(copy.cause(), error.cause());
  EXPECT_EQ(copy.cause()->text(), "zip: bad offset");
  EXPECT_EQ(ExtractionError::cancelled().cause(), nullptr);
}

TEST(MorvaneErrors, OperatingSystemErrorBecomesIo) {
  const ExtractionError error = ExtractionError::io(IoError::from_errno(ENOENT));
  EXPECT_EQ(error.kind(), Kind::Io);
  EXPECT_EQ(error.to_string(), "IO error: No such file or directory");
  ASSERT_NE(error.io_error(), nullptr);
  EXPECT_TRUE(error.io_error()->is_not_found());
  EXPECT_EQ(error.message(), "");

  const ExtractionError denied = ExtractionError::io(IoError::from_errno(EACCES));
  EXPECT_FALSE(denied.io_error()->is_not_found());
  EXPECT_EQ(ExtractionError::validation("x").io_error(), nullptr);
}

struct ViolationCase {
  SecurityViolation violation;
  std::string text;
  std::string diagnostic;
};

TEST(MorvaneErrors, SecurityViolationTextsAndDiagnostics) {
  const std::vector<ViolationCase> cases = {
      {SecurityViolation::zip_bomb_detected(1000, 250000, 250.0),
       "Potential ZIP bomb detected: compressed 1000B -> uncompressed 250000B (ratio: 250.0:1)",
       "ZipBombDetected { compressed_size: 1000, uncompressed_size: 250000, ratio: 250.0 }"},
      {SecurityViolation::zip_bomb_detected(100, 100096, 1000.96),
       "Potential ZIP bomb detected: compressed 100B -> uncompressed 100096B (ratio: 1001.0:1)",
       "ZipBombDetected { compressed_size: 100, uncompressed_size: 100096, ratio: 1000.96 }"},
      {SecurityViolation::archive_too_large(600, 500), "Archive too large: 600 bytes (max: 500 bytes)",
       "ArchiveTooLarge { size: 600, max: 500 }"},
      {SecurityViolation::too_many_files(10001, 10000),
       "Archive has too many files: 10001 (max: 10000)", "TooManyFiles { count: 10001, max: 10000 }"},
      {SecurityViolation::nesting_too_deep(1025, 1024), "Nesting too deep: 1025 levels (max: 1024)",
       "NestingTooDeep { depth: 1025, max: 1024 }"},
      {SecurityViolation::content_too_large(7, 6), "Content too large: 7 bytes (max: 6 bytes)",
       "ContentTooLarge { size: 7, max: 6 }"},
      {SecurityViolation::entity_too_long(9, 8), "Entity too long: 9 chars (max: 8)",
       "EntityTooLong { length: 9, max: 8 }"},
      {SecurityViolation::too_many_iterations(11, 10), "Too many iterations: 11 (max: 10)",
       "TooManyIterations { count: 11, max: 10 }"},
      {SecurityViolation::xml_depth_exceeded(1025, 1024), "XML depth exceeded: 1025 (max: 1024)",
       "XmlDepthExceeded { depth: 1025, max: 1024 }"},
      {SecurityViolation::too_many_cells(100001, 100000),
       "Too many table cells: 100001 (max: 100000)", "TooManyCells { cells: 100001, max: 100000 }"},
      {SecurityViolation::too_many_pages(501, 500),
       "Document has too many pages: 501 (max: 500). Raise `security_limits.max_pages` if this "
       "document is legitimate, or split it before extraction.",
       "TooManyPages { count: 501, max: 500 }"},
      {SecurityViolation::unreadable_entry(3, "bad \"crc\""),
       "Archive entry 3 could not be read for security accounting: bad \"crc\"",
       "UnreadableEntry { index: 3, reason: \"bad \\\"crc\\\"\" }"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.violation.text(), c.text);
    EXPECT_EQ(c.violation.diagnostic(), c.diagnostic);
    // Only the page limit's text ends with a period.
    EXPECT_EQ(c.text.back() == '.', c.violation.kind() == SecurityViolation::Kind::TooManyPages);
  }
}

TEST(MorvaneErrors, ViolationConvertsIntoSecurityWithItselfAsCause) {
  const SecurityViolation violation = SecurityViolation::too_many_files(10001, 10000);
  const ExtractionError error = ExtractionError::security(violation);
  EXPECT_EQ(error.kind(), Kind::Security);
  EXPECT_EQ(error.message(), "Archive has too many files: 10001 (max: 10000)");
  EXPECT_EQ(error.to_string(), "Security violation: Archive has too many files: 10001 (max: 10000)");
  const auto* cause = dynamic_cast<const SecurityViolation*>(error.cause());
  ASSERT_NE(cause, nullptr);
  EXPECT_EQ(*cause, violation);
}

TEST(MorvaneErrors, DocxPackageErrorTexts) {
  EXPECT_EQ(DocxPackageError::io(IoError::from_errno(ENOENT)).text(),
            "IO error: No such file or directory");
  EXPECT_EQ(DocxPackageError::zip("invalid Zip archive").text(), "ZIP error: invalid Zip archive");
  EXPECT_EQ(DocxPackageError::xml("unexpected end").text(), "XML parsing error: unexpected end");
  EXPECT_EQ(DocxPackageError::missing_file("word/document.xml").text(),
            "Required file not found in DOCX: word/document.xml");
  EXPECT_EQ(DocxPackageError::security_limit("too many parts").text(),
            "Security limit exceeded: too many parts");
}

}  // namespace
}  // namespace morvane
