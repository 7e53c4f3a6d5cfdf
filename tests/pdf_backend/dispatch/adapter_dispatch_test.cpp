// Dispatch by saved format over an adapter table: refusals without touching the file, the source
// check and its two mismatch sentences, pass-through of the adapter's result, and the progress
// sender released on every path.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "document_ingestion/source_probe.h"
#include "pdf_backend/dispatch/document_adapter_dispatch.h"
#include "tests/pdf_backend/fixtures/pdf_fixtures.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::pdf {
namespace {

using document_ingestion::AdapterOutput;
using document_ingestion::AdapterProgress;
using document_ingestion::AdapterProgressSink;
using document_ingestion::AdapterRequest;
using document_ingestion::AdapterStage;
using document_ingestion::DocumentAdapterDescriptor;
using document_ingestion::DocumentAdapterKind;
using document_ingestion::DocumentAdapterTable;
using document_ingestion::DocumentFormat;

// Checks the source with a given function and answers its ingest with a marker error after
// reporting two steps of progress.
class RecordingAdapter final : public document_ingestion::DocumentAdapter {
 public:
  using SourceCheck = std::function<Result<bool>(DocumentFormat, const std::filesystem::path&)>;
  explicit RecordingAdapter(SourceCheck check) : check_(std::move(check)) {}

  bool supports_format(DocumentFormat) const override { return true; }
  Result<DocumentAdapterDescriptor> describe_adapter(DocumentFormat) const override {
    return DocumentAdapterDescriptor{"recording", "none", std::nullopt};
  }
  Result<bool> source_matches_format(DocumentFormat format, const std::filesystem::path& path) const override {
    ++checks;
    return check_(format, path);
  }
  Result<AdapterOutput> ingest(const AdapterRequest& request, AdapterProgressSink& progress) const override {
    ++ingests;
    (void)progress.report(AdapterStage::Extracting);
    (void)progress.report(document_ingestion::AdapterUnitProgress{1, 2});
    return std::unexpected(CommandError("ingested", request.document_id));
  }

  mutable std::atomic<int> checks{0};
  mutable std::atomic<int> ingests{0};

 private:
  SourceCheck check_;
};

class AdapterDispatch : public ::testing::Test {
 protected:
  AdapterDispatch() : paths_(app_paths_for(directory_.path())) {
    pdf_ = std::make_shared<RecordingAdapter>([](DocumentFormat format, const std::filesystem::path& path) {
      return document_ingestion::probe_pdf_source(static_cast<std::uint8_t>(format), path);
    });
    office_ = std::make_shared<RecordingAdapter>(
        [](DocumentFormat, const std::filesystem::path&) -> Result<bool> { return false; });
    table_.install(DocumentAdapterKind::NativePdf, pdf_);
    table_.install(DocumentAdapterKind::ExtractionLibrary, office_);
  }

  std::filesystem::path source(const std::string& bytes) {
    const auto path = directory_.path() / ("source-" + std::to_string(++sources_));
    testing::write_file(path, bytes);
    return path;
  }

  // Dispatches and answers the result with every progress value the receiver saw before the
  // channel reported its end.
  std::pair<Result<AdapterOutput>, std::vector<AdapterProgress>> dispatch(DocumentFormat format,
                                                                          const std::filesystem::path& path) {
    AdapterRequest request{paths_, "document-key", path, [] { return Result<void>{}; }, 300, format};
    auto [sender, receiver] = make_bounded_queue<AdapterProgress>(8);
    auto result = ingest_with_document_adapter(table_, format, request, PdfRenderRuntime{}, std::move(sender));
    std::vector<AdapterProgress> seen;
    for (;;) {
      auto next = receiver.receive_until(std::chrono::steady_clock::now() + std::chrono::seconds(5));
      if (!next) {
        EXPECT_EQ(next.error(), ReceiveFailure::disconnected) << "the progress channel stayed open";
        break;
      }
      seen.push_back(*next);
    }
    return {std::move(result), std::move(seen)};
  }

  tamrel::testing::TemporaryDirectory directory_;
  AppPaths paths_;
  DocumentAdapterTable table_;
  std::shared_ptr<RecordingAdapter> pdf_;
  std::shared_ptr<RecordingAdapter> office_;
  int sources_ = 0;
};

TEST_F(AdapterDispatch, FormatsWithoutAnAdapterAreRefusedWithoutTouchingTheFile) {
  const auto path = source("%PDF-1.7 plain text that exists");
  for (const DocumentFormat format : {DocumentFormat::Html, DocumentFormat::Text, DocumentFormat::ImageBundle}) {
    const auto [result, progress] = dispatch(format, path);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, "document_ingestion_adapter_unavailable");
    EXPECT_EQ(result.error().message, "This Tamrel build does not include an ingestion adapter for the saved document format.");
    EXPECT_TRUE(progress.empty());
  }
  EXPECT_EQ(pdf_->checks + office_->checks, 0);
}

TEST_F(AdapterDispatch, ChecksTheSourceBeforeTheAdapterRuns) {
  struct Case {
    const char* name;
    DocumentFormat format;
    std::string bytes;
    std::string code;
    std::string message;
  };
  const std::string pdf_mismatch = "The managed source bytes do not match the PDF format recorded by Tamrel.";
  const std::vector<Case> cases = {
      {"a PDF", DocumentFormat::Pdf, "%PDF-1.7\n", "ingested", "document-key"},
      {"%PDF and another byte", DocumentFormat::Pdf, "%PDF+1.7\n", "document_source_format_mismatch", pdf_mismatch},
      {"a 4-byte file", DocumentFormat::Pdf, "%PDF", "document_source_format_mismatch", pdf_mismatch},
      {"an Office mismatch", DocumentFormat::Docx, "PK\x03\x04", "document_source_format_mismatch",
       "The managed source bytes do not match the document format recorded by Tamrel."},
  };
  for (const Case& c : cases) {
    const int ingests_before = pdf_->ingests + office_->ingests;
    const auto [result, progress] = dispatch(c.format, source(c.bytes));
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().code, c.code) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    const bool ran = c.code == "ingested";
    EXPECT_EQ(pdf_->ingests + office_->ingests - ingests_before, ran ? 1 : 0) << c.name;
    EXPECT_EQ(progress.size(), ran ? 2u : 0u) << c.name;
  }
}

TEST_F(AdapterDispatch, ASourceCheckFailureIsPassedThrough) {
  const auto [result, progress] = dispatch(DocumentFormat::Pdf, directory_.path() / "missing.pdf");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, "file_error");
  EXPECT_EQ(pdf_->ingests, 0);
}

}  // namespace
}  // namespace tamrel::pdf
