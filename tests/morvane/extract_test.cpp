// Extraction of files and bytes: candidate fallback, the effective configuration, the OCR-switch
// check, MIME settling, deadlines and cancellation, and bounded file loading.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "fake_plugins.h"
#include "morvane/core/extractor/extract.h"
#include "morvane/core/extractor/interrupt.h"
#include "morvane/core/io/file_bytes.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::CallLog;
using testing::FakeExtractor;

// A type that passes validation and has no built-in extractor.
constexpr std::string_view kFakeType = "application/pdf";

std::shared_ptr<FakeExtractor> fake(std::string name, std::int32_t priority,
                                    std::shared_ptr<CallLog> log, testing::BytesBody body = {}) {
  auto extractor = std::make_shared<FakeExtractor>(
      std::move(name), std::vector<std::string>{std::string(kFakeType)}, priority, std::move(log));
  extractor->body = std::move(body);
  return extractor;
}

testing::BytesBody failing_with(ExtractionError error) {
  return [error](auto, auto, const auto&) -> Result<InternalDocument> {
    return std::unexpected(error);
  };
}

class MorvaneExtract : public testing::WithRecordedEvents {
 protected:
  testing::TempFolder folder_;
  std::filesystem::path file_ = folder_.write("input.bin", "some content");
  testing::GlobalRegistrations registrations_;
  std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
};

TEST_F(MorvaneExtract, FallsBackOnlyOnPluginAndUnsupportedErrors) {
  struct Case {
    ExtractionError first_error;
    bool falls_back;
  };
  const std::vector<Case> cases = {
      {ExtractionError::plugin("broken", "first-extractor"), true},
      {ExtractionError::unsupported_format("variant"), true},
      {ExtractionError::parsing("bad header"), false},
      {ExtractionError::io(IoError::from_errno(EACCES)), false},
  };
  for (const auto& c : cases) {
    testing::GlobalRegistrations registrations;
    auto log = std::make_shared<CallLog>();
    registrations.add(fake("first-extractor", 90, log, failing_with(c.first_error)));
    registrations.add(fake("second-extractor", 80, log));
    const auto result = extract_file(file_, std::string(kFakeType), ExtractionConfig{});
    if (!c.falls_back) {
      ASSERT_FALSE(result) << c.first_error.to_string();
      EXPECT_EQ(result.error().to_string(), c.first_error.to_string());
      EXPECT_EQ(log->entries().back(), "first-extractor:extract") << "the second never runs";
      continue;
    }
    ASSERT_TRUE(result) << c.first_error.to_string();
    EXPECT_EQ(result->content, "second-extractor");
    const ProcessingWarning expected{
        "extractor-fallback",
        "extractor 'second-extractor' handled this document for MIME type 'application/pdf' "
        "after 1 higher-priority extractor(s) failed"};
    EXPECT_EQ(std::count(result->processing_warnings.begin(), result->processing_warnings.end(),
                         expected),
              1);
  }
}

TEST_F(MorvaneExtract, TheLastCandidatesErrorIsReturnedAndNoCandidateIsUnsupported) {
  const auto none = extract_file(file_, std::string(kFakeType), ExtractionConfig{});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().to_string(), "Unsupported format: application/pdf");

  registrations_.add(fake("only-extractor", 10, log_,
                          failing_with(ExtractionError::unsupported_format("inner variant"))));
  const auto refused = extract_file(file_, std::string(kFakeType), ExtractionConfig{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "Unsupported format: inner variant");
}

TEST_F(MorvaneExtract, PagesAreSwitchedOnInAPrivateCopyOnly) {
  std::optional<ExtractionConfig> seen;
  const ExtractionConfig* seen_address = nullptr;
  registrations_.add(fake("capturing-extractor", 10, log_,
                          [&](auto, auto, const ExtractionConfig& config) -> Result<InternalDocument> {
                            seen = config;
                            seen_address = &config;
                            return testing::paragraph_document("x");
                          }));
  ExtractionConfig element_based;
  element_based.result_format = ResultFormat::ElementBased;
  const ExtractionConfig before = element_based;
  ASSERT_TRUE(extract_file(file_, std::string(kFakeType), element_based));
  ASSERT_TRUE(seen && seen->pages);
  EXPECT_TRUE(seen->pages->extract_pages);
  EXPECT_FALSE(seen->pages->insert_page_markers);
  EXPECT_EQ(seen->pages->marker_format, "\n\n<!-- PAGE {page_num} -->\n\n");
  EXPECT_EQ(element_based, before) << "the caller's configuration is never changed";

  ExtractionConfig chunked;
  chunked.chunking = ChunkingConfig{};
  chunked.pages = PageConfig{false, true, "[{page_num}]"};
  ASSERT_TRUE(extract_bytes(std::vector<std::uint8_t>{'x'}, kFakeType, chunked));
  EXPECT_EQ(seen->pages, (PageConfig{true, true, "[{page_num}]"}));
  EXPECT_FALSE(chunked.pages->extract_pages);

  const ExtractionConfig unified;
  ASSERT_TRUE(extract_file(file_, std::string(kFakeType), unified));
  EXPECT_EQ(seen_address, &unified) << "no copy is made when pages are not needed";
}

TEST_F(MorvaneExtract, ContradictoryOcrSwitchesAreRefusedAfterTheExistenceCheck) {
  registrations_.add(fake("any-extractor", 10, log_));
  struct Case {
    bool force_ocr;
    bool disable_ocr;
    std::optional<bool> ocr_enabled;
    bool scanned_pages;
    std::optional<std::string> message;
  };
  const std::vector<Case> cases = {
      {true, true, std::nullopt, false, "force_ocr and disable_ocr cannot both be true"},
      {true, false, false, false, "force_ocr and disable_ocr cannot both be true"},
      {false, true, std::nullopt, true,
       "ocr_strategy selects scanned pages for OCR, but disable_ocr is true"},
      {true, true, std::nullopt, true, "force_ocr and disable_ocr cannot both be true"},
      {true, false, true, true, std::nullopt},
  };
  for (const auto& c : cases) {
    ExtractionConfig config;
    config.force_ocr = c.force_ocr;
    config.disable_ocr = c.disable_ocr;
    if (c.ocr_enabled) {
      config.ocr = OcrConfig{};
      config.ocr->enabled = *c.ocr_enabled;
    }
    if (c.scanned_pages) config.ocr_strategy.mode = OcrStrategy::ScannedPages{0.5};
    const auto from_file = extract_file(file_, std::string(kFakeType), config);
    const auto from_bytes = extract_bytes(std::vector<std::uint8_t>{'x'}, kFakeType, config);
    if (!c.message) {
      EXPECT_TRUE(from_file);
      EXPECT_TRUE(from_bytes);
      continue;
    }
    ASSERT_FALSE(from_file);
    ASSERT_FALSE(from_bytes);
    EXPECT_EQ(from_file.error().message(), *c.message);
    EXPECT_EQ(from_bytes.error().message(), *c.message);
    const auto missing = extract_file(folder_.path() / "missing.pdf", std::string(kFakeType), config);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(),
              "IO error: File does not exist: " + (folder_.path() / "missing.pdf").string());
  }
}

TEST_F(MorvaneExtract, BytesLabelledOctetStreamAreDetectedAndOtherTypesValidated) {
  const std::string text = "plain words\n";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  const auto detected = extract_bytes(bytes, "application/octet-stream", ExtractionConfig{});
  ASSERT_TRUE(detected);
  EXPECT_EQ(detected->mime_type, "text/plain");
  EXPECT_EQ(detected->content, "plain words");

  // Only the exact literal asks for detection.
  const auto validated = extract_bytes(bytes, "Application/Octet-Stream", ExtractionConfig{});
  EXPECT_FALSE(validated && validated->mime_type == "text/plain");
  const auto upper = extract_bytes(bytes, "TEXT/PLAIN", ExtractionConfig{});
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->content, "plain words");
}

TEST_F(MorvaneExtract, ADeadlineEndsWorkAtItsNextCheckAndSetsTheFlag) {
  ExtractionConfig config;
  config.extraction_timeout_secs = 0;

  // Work that finishes without checking returns its own outcome.
  const auto finished = with_extraction_timeout(config, [](const ExtractionConfig&) {
    return Result<ExtractedDocument>(std::unexpected(ExtractionError::parsing("own outcome")));
  });
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind(), ExtractionError::Kind::Parsing);

  CancelToken token;
  const auto timed_out = with_extraction_timeout(config, [&](const ExtractionConfig& limited) {
    token = limited.cancel_token;
    if (auto go_on = check_interrupt(limited); !go_on) {
      return Result<ExtractedDocument>(std::unexpected(go_on.error()));
    }
    return Result<ExtractedDocument>(ExtractedDocument{});
  });
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().kind(), ExtractionError::Kind::Timeout);
  EXPECT_EQ(timed_out.error().limit_ms(), 0U);
  ASSERT_TRUE(token);
  EXPECT_TRUE(token->is_cancelled());
  EXPECT_FALSE(config.cancel_token) << "the caller's configuration got no token";

  // The earliest deadline in force counts, with its own limit.
  ExtractionConfig outer;
  outer.extraction_timeout_secs = 0;
  const auto nested = with_extraction_timeout(outer, [](const ExtractionConfig& limited) {
    ExtractionConfig inner = limited;
    inner.extraction_timeout_secs = 3600;
    return with_extraction_timeout(inner, [](const ExtractionConfig& innermost) {
      auto go_on = check_interrupt(innermost);
      return go_on ? Result<ExtractedDocument>(ExtractedDocument{})
                   : Result<ExtractedDocument>(std::unexpected(go_on.error()));
    });
  });
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().limit_ms(), 0U);

  // A limit too far away to represent is no deadline at all.
  ExtractionConfig endless;
  endless.extraction_timeout_secs = std::numeric_limits<std::uint64_t>::max();
  EXPECT_TRUE(with_extraction_timeout(endless, [](const ExtractionConfig& limited) {
    auto go_on = check_interrupt(limited);
    return go_on ? Result<ExtractedDocument>(ExtractedDocument{})
                 : Result<ExtractedDocument>(std::unexpected(go_on.error()));
  }));
}

TEST_F(MorvaneExtract, ChecksComeAfterTheExtractorLookupAndBeforeTheExtractorRuns) {
  ExtractionConfig config;
  config.extraction_timeout_secs = 0;
  const auto run = [&](const std::filesystem::path& path) {
    return with_extraction_timeout(config, [&](const ExtractionConfig& limited) {
      return extract_file(path, std::string(kFakeType), limited);
    });
  };
  const auto no_extractor = run(file_);
  ASSERT_FALSE(no_extractor);
  EXPECT_EQ(no_extractor.error().kind(), ExtractionError::Kind::UnsupportedFormat);

  registrations_.add(fake("slow-extractor", 10, log_));
  const auto timed_out = run(file_);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().kind(), ExtractionError::Kind::Timeout);
  for (const auto& entry : log_->entries()) EXPECT_NE(entry, "slow-extractor:extract");

  ExtractionConfig cancelled;
  cancelled.cancel_token = std::make_shared<CancellationFlag>();
  cancelled.cancel_token->cancel();
  const auto stopped = extract_bytes(std::vector<std::uint8_t>{'x'}, kFakeType, cancelled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().to_string(), "Extraction cancelled");
}

TEST_F(MorvaneExtract, FileLoadingReadsWholeFilesUpToTheLimit) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1'048'576}, std::size_t{1'048'577}}) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + 3);
    const auto path = folder_.write("sized.bin", content);
    const auto bytes = load_file_bytes(path, 524'288'000);
    ASSERT_TRUE(bytes) << size;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content) << size;
  }
  const auto directory = load_file_bytes(folder_.path(), 1000);
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().kind(), ExtractionError::Kind::Io);
  const auto missing = load_file_bytes(folder_.path() / "missing", 1000);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ExtractionError::Kind::Io);

  const auto over = load_file_bytes(file_, 11);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().to_string(), "Security violation: Content too large: 12 bytes (max: 11 bytes)");
  EXPECT_TRUE(load_file_bytes(file_, 12));
}

TEST_F(MorvaneExtract, AFifoIsRefusedEvenWithDataWaitingInIt) {
  const auto fifo = folder_.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading and writing (which does not wait on Linux), with bytes in it.
  const int held = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::write(held, "zzzz", 4), 4);
  const auto bytes = load_file_bytes(fifo, 100);
  ::close(held);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().to_string(),
            "IO error: Not a regular file (a FIFO, socket or device cannot be read as a document)");
}

}  // namespace
}  // namespace morvane
