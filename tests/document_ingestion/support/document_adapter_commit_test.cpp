#include "document_ingestion/support/document_adapter_commit.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/wall_clock.h"
#include "tests/document_ingestion/persistence/persistence_fixture.h"
#include "tests/document_ingestion/support/fake_document_adapter.h"

namespace tamrel::document_ingestion {
namespace {

using namespace testing;
using tamrel::testing::query_text;

DocumentAdapterTable office_table() {
  DocumentAdapterTable table;
  table.install(DocumentAdapterKind::ExtractionLibrary,
                std::make_shared<FakeDocumentAdapter>(
                    [](DocumentFormat f) {
                      const int code = static_cast<int>(f);
                      return code >= 1 && code <= 11;
                    },
                    extraction_library_adapter_descriptor(),
                    CommandError("document_ingestion_adapter_unavailable",
                                 "The Morvane adapter does not support this document format.")));
  return table;
}

// The fixture record as the extraction-library adapter writes a Word document.
AdapterRunOutput office_run() {
  CanonicalDocument record = fixture_record();
  record.descriptor.source_format = DocumentFormat::Docx;
  record.descriptor.source_unit_kind = SourceUnitKind::Section;
  for (auto& unit : record.units) unit.unit_kind = SourceUnitKind::Section;
  for (auto& chunk : record.semantic_chunks) chunk.source_locator.unit_kind = SourceUnitKind::Section;
  record.adapter_backend = std::string(kExtractionLibraryAdapterIdentity);
  record.extraction_backend = std::string(kExtractionLibraryBackend);
  document_canonical::testing::seal(record);
  return AdapterRunOutput{AdapterOutput{std::move(record), std::monostate{}}, extraction_library_adapter_descriptor()};
}

TEST(AdapterCommitGuard, UnchangedAdapterCommitsWithTheClockReadOnce) {
  platform::FakeWallClock clock(kNow + 5);
  platform::ScopedWallClock scoped(clock);
  auto database = library_with_document();
  ASSERT_TRUE(validate_document_adapter_commit(office_table(), database, kDocumentId, office_run(), true));
  EXPECT_EQ(query_text(database, "SELECT lifecycle_state, updated_at, render_backend, adapter_backend, source_format "
                                 "FROM documents"),
            fmt::format("ready|{}|none|morvane-canonical-adapter-v2-math-input|docx", kNow + 5));
}

TEST(AdapterCommitGuard, EveryDifferenceRefusesBeforeAnythingIsWritten) {
  struct Case {
    const char* label;
    std::function<void(AdapterRunOutput&)> change;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"format 12", [](AdapterRunOutput& run) { run.output.document.descriptor.source_format = DocumentFormat::Html; },
       "document_ingestion_adapter_unavailable"},
      {"format 13", [](AdapterRunOutput& run) { run.output.document.descriptor.source_format = DocumentFormat::Text; },
       "document_ingestion_adapter_unavailable"},
      {"format 15",
       [](AdapterRunOutput& run) { run.output.document.descriptor.source_format = static_cast<DocumentFormat>(15); },
       "document_ingestion_adapter_unavailable"},
      {"format 0 with an empty row",
       [](AdapterRunOutput& run) { run.output.document.descriptor.source_format = DocumentFormat::Pdf; },
       "document_ingestion_adapter_unavailable"},
      {"record identity in capitals",
       [](AdapterRunOutput& run) { run.output.document.adapter_backend = "MORVANE-canonical-adapter-v2-math-input"; },
       "document_adapter_identity_changed"},
      {"record identity with a trailing blank", [](AdapterRunOutput& run) { run.output.document.adapter_backend += " "; },
       "document_adapter_identity_changed"},
      {"selected identity differs", [](AdapterRunOutput& run) { run.selected.identity = "older-adapter"; },
       "document_adapter_identity_changed"},
      {"record extraction backend", [](AdapterRunOutput& run) { run.output.document.extraction_backend += "x"; },
       "document_extraction_backend_changed"},
      {"selected extraction backend", [](AdapterRunOutput& run) { run.selected.extraction_backend = "other"; },
       "document_extraction_backend_changed"},
      {"record with a render backend",
       [](AdapterRunOutput& run) { run.output.document.render_backend = "page-renderer"; },
       "document_render_backend_changed"},
      {"selected render backend", [](AdapterRunOutput& run) { run.selected.render_backend = "page-renderer"; },
       "document_render_backend_changed"},
  };
  platform::FakeWallClock clock(kNow);
  platform::ScopedWallClock scoped(clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto database = library_with_document();
    const std::string before = dump_document(database);
    AdapterRunOutput run = office_run();
    c.change(run);
    auto committed = validate_document_adapter_commit(office_table(), database, kDocumentId, run, false);
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().code, c.code);
    EXPECT_EQ(dump_document(database), before);
  }

  auto database = library_with_document();
  const std::string before = dump_document(database);
  clock.fail_with("The system clock is before the Unix epoch: 5 ms");
  auto committed = validate_document_adapter_commit(office_table(), database, kDocumentId, office_run(), false);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error(), CommandError("invalid_system_clock", "The system clock is before the Unix epoch: 5 ms"));
  clock.succeed();
  EXPECT_EQ(dump_document(database), before);
}

}  // namespace
}  // namespace tamrel::document_ingestion
