#include "document_ingestion/persistence/canonical_persistence.h"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include "documents/image_sets/image_projection_write.h"
#include "tests/document_ingestion/persistence/persistence_fixture.h"

namespace tamrel::document_ingestion {
namespace {

using namespace testing;
using tamrel::testing::exec_sql;
using tamrel::testing::query_text;

Result<void> persist(const database::Database& database, CanonicalDocument record,
                     const IngestionDerivatives& derivatives = std::monostate{}, bool mark_ready = false,
                     std::int64_t now = kNow) {
  const auto format = record.descriptor.source_format;
  return persist_canonical_document(database, kDocumentId, std::move(record), derivatives, format, now, mark_ready);
}

std::string document_columns(const database::Database& database, std::string_view columns) {
  return query_text(database, fmt::format("SELECT {} FROM documents WHERE id = '{}'", columns, kDocumentId));
}

TEST(CanonicalPersistence, PersistWritesEveryRowAndCounterInOneTransaction) {
  for (bool with_pages : {false, true}) {
    SCOPED_TRACE(with_pages);
    auto database = library_with_document();
    IngestionDerivatives derivatives = std::monostate{};
    if (with_pages) derivatives = fixture_pages();
    ASSERT_TRUE(persist(database, fixture_record(), derivatives));
    EXPECT_EQ(query_text(database, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(query_text(database, "PRAGMA foreign_key_check"), "");
    EXPECT_EQ(document_columns(database,
                               "extracted_source_unit_count, semantic_element_count, semantic_chunk_count, "
                               "source_asset_count, visualized_source_unit_count, rendered_page_count, render_backend, "
                               "ocr_engine, ocr_mean_confidence, outline_state, revision, lifecycle_state, updated_at"),
              fmt::format("3|6|2|3|2|{}|none||NULL|pending|2|processing|{}", with_pages ? 2 : 0, kNow));
    EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_evidence_occurrences"), "6");
    EXPECT_EQ(query_text(database, "SELECT original_filename, relative_path FROM document_source_files"),
              "lecture.pdf|documents/" + kDocumentId + "/source.pdf");
    EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_pages"), with_pages ? "2" : "0");
  }
}

TEST(CanonicalPersistence, MarkReadyMeasuresTheProcessingDuration) {
  struct Case {
    const char* started_at;
    const char* duration;
  };
  for (const Case& c : {Case{"NULL", "NULL"}, Case{"1700000000500", "0"}, Case{"1699999999000", "1000"}}) {
    SCOPED_TRACE(c.started_at);
    auto database = library_with_document();
    exec_sql(database, fmt::format("UPDATE documents SET processing_started_at = {}", c.started_at));
    ASSERT_TRUE(persist(database, fixture_record(), std::monostate{}, true));
    EXPECT_EQ(document_columns(database, "lifecycle_state, processing_duration_ms"), std::string("ready|") + c.duration);
  }
}

TEST(CanonicalPersistence, SecondPersistReplacesEverythingAndKeepsEvidenceIdentities) {
  auto database = library_with_document();
  ASSERT_TRUE(persist(database, fixture_record(), fixture_pages()));
  const std::string identities = query_text(
      database, "SELECT id, identity_state FROM document_evidence_occurrences ORDER BY block_index");
  insert_derived_state(database);
  exec_sql(database, "UPDATE documents SET outline_state = 'ready', outline_window_count = 4, safe_error_code = 'x'");
  ASSERT_TRUE(persist(database, fixture_record()));
  EXPECT_EQ(query_text(database, "SELECT id, identity_state FROM document_evidence_occurrences ORDER BY block_index"),
            identities);
  EXPECT_EQ(query_text(database, "SELECT (SELECT count(*) FROM document_outlines) + (SELECT count(*) FROM "
                                 "document_outline_checkpoints) + (SELECT count(*) FROM document_generation_checkpoints) "
                                 "+ (SELECT count(*) FROM document_pages)"),
            "0");
  EXPECT_EQ(document_columns(database, "revision, outline_state, outline_window_count, safe_error_code"), "3|pending|0|");
  EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_source_blocks"), "6");
}

TEST(CanonicalPersistence, RefusalsAnswerTheirRecordAndLeaveTheLibraryAsItWas) {
  struct Case {
    const char* label;
    std::function<void(const database::Database&, CanonicalDocument&)> arrange;
    CommandError expected;
  };
  const std::vector<Case> cases = {
      {"deleted document",
       [](const database::Database& db, CanonicalDocument&) {
         exec_sql(db, "DELETE FROM documents");
       },
       {"document_not_found", "That document is no longer in the library."}},
      {"two source files",
       [](const database::Database&, CanonicalDocument& record) {
         record.source_files.push_back(record.source_files.front());
       },
       {"invalid_canonical_document", "A single-file document adapter must return exactly one immutable source file."}},
      {"no source file", [](const database::Database&, CanonicalDocument& record) { record.source_files.clear(); },
       {"invalid_canonical_document", "A single-file document adapter must return exactly one immutable source file."}},
      {"digest in capitals",
       [](const database::Database&, CanonicalDocument& record) {
         record.source_files.front().sha256 = std::string(64, 'E');
       },
       {"document_source_changed",
        "The managed source changed while Tamrel was extracting it. Import the document again."}},
      {"size differs",
       [](const database::Database&, CanonicalDocument& record) { record.source_files.front().byte_size += 1; },
       {"document_source_changed",
        "The managed source changed while Tamrel was extracting it. Import the document again."}},
      {"image bundle without receipt",
       [](const database::Database&, CanonicalDocument& record) {
         record.descriptor.source_format = DocumentFormat::ImageBundle;
         record.descriptor.source_unit_kind = SourceUnitKind::Image;
         for (auto& unit : record.units) unit.unit_kind = SourceUnitKind::Image;
         for (auto& chunk : record.semantic_chunks) chunk.source_locator.unit_kind = SourceUnitKind::Image;
         document_canonical::testing::seal(record);
       },
       {"invalid_image_processing", "Image ingestion requires its native processing receipt."}},
      {"document failed meanwhile",
       [](const database::Database& db, CanonicalDocument&) {
         exec_sql(db, "UPDATE documents SET lifecycle_state = 'failed'");
       },
       {"document_changed", "The document changed before extracted derivatives could be committed."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto database = library_with_document();
    ASSERT_TRUE(persist(database, fixture_record(), fixture_pages()));
    insert_derived_state(database);
    CanonicalDocument record = fixture_record();
    c.arrange(database, record);
    const std::string before = dump_document(database);
    auto persisted = persist(database, std::move(record));
    ASSERT_FALSE(persisted);
    EXPECT_EQ(persisted.error(), c.expected);
    EXPECT_EQ(dump_document(database), before);
  }
}

TEST(CanonicalPersistence, EveryFailingStepRollsTheWholeWriteBack) {
  struct Case {
    std::string label;
    std::string arrange;  // SQL run before the call
    bool failing_commit = false;
  };
  std::vector<Case> cases;
  for (const char* table :
       {"document_pages", "document_semantic_elements", "document_semantic_chunks", "document_source_files",
        "document_source_units", "document_source_blocks", "document_source_assets", "document_semantic_chunk_sources",
        "document_evidence_payloads", "document_evidence_occurrences", "document_evidence_links"}) {
    cases.push_back({std::string("insert into ") + table,
                     fmt::format("CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON main.{} BEGIN "
                                 "SELECT RAISE(ABORT, 'injected'); END",
                                 table)});
  }
  cases.push_back({"clear of outline checkpoints",
                   "CREATE TEMP TRIGGER fail_delete BEFORE DELETE ON main.document_outline_checkpoints BEGIN "
                   "SELECT RAISE(ABORT, 'injected'); END"});
#if TAMREL_DEVELOPMENT_BUILD
  // A failing COMMIT needs the development build's hook before the commit.
  cases.push_back({"commit", "", true});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto database = library_with_document();
    ASSERT_TRUE(persist(database, fixture_record(), fixture_pages()));
    insert_derived_state(database);
    // New content everywhere, so that every table is written again (payloads and links too).
    CanonicalDocument record = fixture_record();
    for (auto& block : record.blocks) {
      if (block.role != CanonicalBlockRole::Table) block.text += " again";
    }
    for (auto& unit : record.units) unit.plain_text += " ";
    document_canonical::testing::seal(record);
    if (!c.arrange.empty()) exec_sql(database, c.arrange);
    const std::string before = dump_document(database);
#if TAMREL_DEVELOPMENT_BUILD
    if (c.failing_commit) {
      set_persistence_before_commit_hook([](sqlite::Connection& connection) {
        (void)connection.exec_batch(
            "PRAGMA defer_foreign_keys = ON; INSERT INTO document_outlines VALUES ('" + std::string(32, 'f') +
            "', 3, 9, NULL, 'p', 'm', 1, 0, 'pdf', '{}', '', 1, 1)");
      });
    }
#endif
    auto persisted = persist(database, std::move(record), fixture_pages());
#if TAMREL_DEVELOPMENT_BUILD
    set_persistence_before_commit_hook({});
#endif
    ASSERT_FALSE(persisted);
    EXPECT_EQ(persisted.error().code, "database_error");
    EXPECT_EQ(dump_document(database), before);
    EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_outlines"), "1");
  }
}

TEST(CanonicalPersistence, RecordIsCompletedFromTheLibraryRow) {
  struct Case {
    const char* label;
    DocumentFormat format;
    std::string title;
    std::string original_filename;
    std::optional<std::string> expected_title;
    std::string expected_filename;
  };
  const std::vector<Case> cases = {
      {"plain", DocumentFormat::Pdf, "  Cells ", "cells.pdf", "Cells", "cells.pdf"},
      {"excel with control filename", DocumentFormat::Excel, "T", "\x01\x02 \t ", "T", "source.xlsx"},
      {"image bundle with control filename", DocumentFormat::ImageBundle, "T", "\x7f \x1b", "T", "source.jpg"},
      {"cut before trim", DocumentFormat::Pdf, std::string(900, ' ') + std::string(101, 'x'), "a.pdf",
       std::string(100, 'x'), "a.pdf"},
      {"blank title", DocumentFormat::Pdf, " \x01 ", "a.pdf", std::nullopt, "a.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanonicalDocument record = fixture_record();
    record.descriptor.source_format = c.format;
    StoredDocumentSource source{c.title, c.original_filename, "application/x-test", kSourceBytes, kSourceSha256,
                                "documents/x/source.bin"};
    ASSERT_TRUE(complete_canonical_record(record, source));
    EXPECT_EQ(record.metadata.title, c.expected_title);
    EXPECT_EQ(record.source_files.front().original_filename, c.expected_filename);
    EXPECT_EQ(record.source_files.front().media_type, "application/x-test");
    EXPECT_EQ(record.source_files.front().relative_path, "documents/x/source.bin");
  }
}

TEST(CanonicalPersistence, KnowledgeSourcesFollowTheProjectionWriteMark) {
  const std::string insert_source = fmt::format(
      "INSERT INTO knowledge_sources (id, kind, owner_id, segment_key, parent_key, owner_revision, content_hash, "
      "record_json, active, document_id, created_at, updated_at) VALUES ('{}', 'document', '{}', 'chunk-0', '0', "
      "'1', '{}', '{{}}', 1, '{}', 1, 1)",
      std::string(32, 'd'), kDocumentId, std::string(64, '0'), kDocumentId);
  auto database = library_with_document();
  ASSERT_TRUE(persist(database, fixture_record()));
  exec_sql(database, insert_source);
  ASSERT_TRUE(persist(database, fixture_record()));
  EXPECT_EQ(query_text(database, "SELECT count(*) FROM knowledge_sources"), "0");

  // While the document is marked, replacing its chunk sources and assets leaves the source alone.
  exec_sql(database, fmt::format("INSERT INTO document_image_sets VALUES ('{}', 1, 1, '{}', '')", kDocumentId,
                                 std::string(64, '1')));
  exec_sql(database, insert_source);
  exec_sql(database, fmt::format("INSERT INTO document_image_projection_writes VALUES ('{}')", kDocumentId));
  ASSERT_TRUE(persist(database, fixture_record()));
  EXPECT_EQ(query_text(database, "SELECT count(*), active FROM knowledge_sources"), "1|1");
}

TEST(CanonicalPersistence, ImageSetWriteKeepsKnowledgeSourcesAndLeavesNoMark) {
  auto database = library_with_document();
  exec_sql(database, fmt::format("INSERT INTO document_image_sets VALUES ('{}', 1, 1, '{}', '')", kDocumentId,
                                 std::string(64, 'm')));
  CanonicalDocument record = fixture_record();
  record.descriptor.source_format = DocumentFormat::ImageBundle;
  record.descriptor.source_unit_kind = SourceUnitKind::Image;
  for (auto& unit : record.units) unit.unit_kind = SourceUnitKind::Image;
  for (auto& chunk : record.semantic_chunks) chunk.source_locator.unit_kind = SourceUnitKind::Image;
  document_canonical::testing::seal(record);
  documents::image_sets::ImageReceipt receipt;
  receipt.document_id = kDocumentId;
  receipt.manifest_sha256 = std::string(64, 'm');
  for (std::size_t i = 0; i < record.units.size(); ++i) {
    documents::image_sets::RegionDecision region;
    region.id = std::string(64, static_cast<char>('a' + i));
    region.text = record.units[i].plain_text;
    region.reason = "Ordinary source text.";
    receipt.members.push_back({std::string(32, static_cast<char>('1' + i)), 10, 10, true, false, {region}});
  }
  for (const auto& chunk : record.semantic_chunks) {
    receipt.chunks.push_back({"key-" + std::to_string(chunk.chunk_index), std::string(64, 'e'), chunk.content_sha256});
  }
  receipt.chunks[1].evidence_sha256 = std::string(64, 'f');

  // Without the image-set documents' projection check the default refuses, and nothing changes.
  const std::string before = dump_document(database);
  auto refused = persist(database, record, receipt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "image_set_changed");
  EXPECT_EQ(dump_document(database), before);

  documents::image_sets::ScopedImageProjectionCheck accept(
      [](sqlite::Connection&, const documents::image_sets::ImageReceipt&) -> Result<void> { return {}; });
  ASSERT_TRUE(persist(database, record, receipt));
  exec_sql(database, fmt::format(
                         "INSERT INTO knowledge_sources (id, kind, owner_id, segment_key, parent_key, owner_revision, "
                         "content_hash, record_json, active, document_id, created_at, updated_at) VALUES ('{}', "
                         "'document', '{}', 'chunk-0', '0', '1', '{}', '{{}}', 1, '{}', 1, 1)",
                         std::string(32, 'd'), kDocumentId, std::string(64, '0'), kDocumentId));
  ASSERT_TRUE(persist(database, record, receipt));
  EXPECT_EQ(query_text(database, "SELECT count(*), active FROM knowledge_sources"), "1|1");
  EXPECT_EQ(query_text(database, "SELECT count(*) FROM document_image_projection_writes"), "0");
  EXPECT_EQ(query_text(database, "SELECT group_concat(stable_key) FROM document_image_chunk_keys"), "key-0,key-1");
  EXPECT_EQ(query_text(database, "SELECT prepared_manifest_sha256 FROM document_image_sets"), std::string(64, 'm'));

  // A receipt of another document is refused before anything is written.
  receipt.document_id = std::string(32, 'f');
  auto foreign = persist(database, record, receipt);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(), CommandError("invalid_image_processing",
                                          "A processing receipt describes different canonical evidence."));
}

}  // namespace
}  // namespace tamrel::document_ingestion
