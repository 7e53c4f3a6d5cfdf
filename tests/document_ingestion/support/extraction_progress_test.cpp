#include "document_ingestion/support/extraction_progress.h"

#include <gtest/gtest.h>

#include "platform/wall_clock.h"
#include "tests/document_ingestion/persistence/persistence_fixture.h"

namespace tamrel::document_ingestion {
namespace {

using namespace testing;
using tamrel::testing::exec_sql;
using tamrel::testing::query_text;

constexpr std::string_view kCounters =
    "SELECT page_count, extracted_page_count, source_unit_count, extracted_source_unit_count, "
    "visualized_source_unit_count, updated_at, revision FROM documents";

TEST(ExtractionProgress, ExtractionAndRenderingWriteTheirOwnCounters) {
  platform::FakeWallClock clock(kNow);
  platform::ScopedWallClock scoped(clock);
  auto database = library_with_document();
  ASSERT_TRUE(record_extraction_progress(database, kDocumentId, 3, 10));
  EXPECT_EQ(query_text(database, kCounters), fmt::format("10|3|10|3|0|{}|1", kNow));
  clock.advance(1000);
  ASSERT_TRUE(record_rendering_progress(database, kDocumentId, 7, 12));
  EXPECT_EQ(query_text(database, kCounters), fmt::format("10|3|12|12|7|{}|1", kNow));
}

TEST(ExtractionProgress, RefusalsLeaveTheRowUntouched) {
  platform::FakeWallClock clock(kNow);
  platform::ScopedWallClock scoped(clock);
  auto database = library_with_document();
  exec_sql(database, "UPDATE documents SET lifecycle_state = 'archived', archived_at = 5");
  const std::string before = query_text(database, kCounters);
  EXPECT_EQ(record_extraction_progress(database, kDocumentId, 1, 2).error(),
            CommandError("document_changed", "The document changed while extraction progress was being recorded."));
  EXPECT_EQ(record_rendering_progress(database, kDocumentId, 1, 2).error(),
            CommandError("document_changed", "The document changed while rendering progress was being recorded."));
  EXPECT_EQ(record_extraction_progress(database, std::string(32, '9'), 1, 2).error().code, "document_changed");
  EXPECT_EQ(query_text(database, kCounters), before);

  auto processing = library_with_document();
  const std::string initial = query_text(processing, kCounters);
  // The schema refuses more extracted pages than pages.
  EXPECT_EQ(record_extraction_progress(processing, kDocumentId, 11, 10).error().code, "database_error");
  EXPECT_EQ(query_text(processing, kCounters), initial);
  // Counts beyond the signed range are clamped, not wrapped into negative ones.
  ASSERT_TRUE(record_rendering_progress(processing, kDocumentId, 0, UINT64_MAX));
  EXPECT_EQ(query_text(processing, "SELECT source_unit_count FROM documents"), "9223372036854775807");
  clock.fail_with("clock broken");
  EXPECT_EQ(record_extraction_progress(processing, kDocumentId, 1, 2).error(),
            CommandError("invalid_system_clock", "clock broken"));
  clock.succeed();
}

}  // namespace
}  // namespace tamrel::document_ingestion
