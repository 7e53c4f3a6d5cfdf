#include "document_ingestion/support/document_adapter_table.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/document_ingestion/support/fake_document_adapter.h"

namespace tamrel::document_ingestion {
namespace {

using testing::FakeDocumentAdapter;

DocumentFormat format_code(int code) { return static_cast<DocumentFormat>(code); }

std::shared_ptr<const DocumentAdapter> extraction_library_fake() {
  return std::make_shared<FakeDocumentAdapter>(
      [](DocumentFormat f) {
        const int code = static_cast<int>(f);
        return code >= 1 && code <= 11;
      },
      extraction_library_adapter_descriptor(),
      CommandError("document_ingestion_adapter_unavailable",
                   "The Morvane adapter does not support this document format."));
}

TEST(AdapterCommitGuard, FormatsWithoutAdapterAreRefusedBeforeAnyAdapterIsAsked) {
  DocumentAdapterTable table;
  table.install(DocumentAdapterKind::ExtractionLibrary, extraction_library_fake());
  // 12, 13 and above 14 have no row; 0 and 14 have rows that are still empty.
  for (int code : {12, 13, 15, 200, 0, 14}) {
    SCOPED_TRACE(code);
    auto selected = select_document_adapter(table, format_code(code));
    ASSERT_FALSE(selected);
    EXPECT_EQ(selected.error(), document_ingestion_adapter_unavailable());
    EXPECT_EQ(adapter_identity_for_format(table, format_code(code)).error().code,
              "document_ingestion_adapter_unavailable");
  }
  EXPECT_EQ(document_ingestion_adapter_unavailable().message,
            "This Tamrel build does not include an ingestion adapter for the saved document format.");
  // An empty table refuses every format, including the ones a row would serve.
  EXPECT_FALSE(select_document_adapter(DocumentAdapterTable{}, format_code(2)));
}

TEST(AdapterCommitGuard, InstalledAdapterAnswersItsDescriptorThroughTheFormatReads) {
  DocumentAdapterTable table;
  auto adapter = extraction_library_fake();
  table.install(DocumentAdapterKind::ExtractionLibrary, adapter);
  for (int code = 1; code <= 11; ++code) {
    SCOPED_TRACE(code);
    auto selected = select_document_adapter(table, format_code(code));
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, adapter.get());
  }
  EXPECT_EQ(adapter_identity_for_format(table, DocumentFormat::Excel).value(),
            "morvane-canonical-adapter-v2-math-input");
  EXPECT_EQ(extraction_backend_for_format(table, DocumentFormat::Excel).value(),
            "morvane-1.1.0-git-276cbba4-office-excel-v1");
  EXPECT_EQ(render_backend_for_format(table, DocumentFormat::Excel).value(), "none");
}

TEST(AdapterCommitGuard, AdapterRefusalOfAFormatPassesThroughUnchanged) {
  // An adapter installed in the image-set row that does not serve 14 answers its own refusal.
  DocumentAdapterTable table;
  const CommandError refusal("invalid_image_set", "This adapter accepts native ordered image sets only.");
  table.install(DocumentAdapterKind::ImageSet, std::make_shared<FakeDocumentAdapter>(
                                                   [](DocumentFormat) { return false; },
                                                   image_set_adapter_descriptor(), refusal));
  EXPECT_EQ(render_backend_for_format(table, DocumentFormat::ImageBundle).error(), refusal);
}

TEST(AdapterCommitGuard, ImageSetDescriptorTexts) {
  const auto descriptor = image_set_adapter_descriptor();
  EXPECT_EQ(descriptor.identity, "image-set-canonical-v4-collection");
  EXPECT_EQ(descriptor.extraction_backend, "image-set-region-ocr-v1");
  EXPECT_EQ(render_backend_text(descriptor.render_backend), "image-set-inclusion-render-v4-collection");
  EXPECT_EQ(adapter_stage_name(AdapterStage::Detecting), "document_detecting");
  EXPECT_EQ(adapter_stage_name(AdapterStage::SavingAssets), "document_saving_assets");
  EXPECT_EQ(adapter_stage_name(AdapterStage::Validating), "document_validating");
}

TEST(AdapterCommitGuard, SecondInstallationIntoARowEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        DocumentAdapterTable table;
        table.install(DocumentAdapterKind::ExtractionLibrary, extraction_library_fake());
        try {
          table.install(DocumentAdapterKind::ExtractionLibrary, extraction_library_fake());
        } catch (...) {
        }
      },
      "");
}

}  // namespace
}  // namespace tamrel::document_ingestion
