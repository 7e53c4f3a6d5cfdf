#include "database/knowledge_entry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagnostic_log_capture.h"
#include "knowledge/analysis_report.h"
#include "knowledge/qualified_structure_rules.h"
#include "knowledge/window_receipt.h"
#include "tests/knowledge/knowledge_fixture.h"

namespace tamrel::database {
namespace {

using knowledge::AcceptedUnit;
using knowledge::AnalysisReport;
using knowledge::CoverageReceipt;
using knowledge::Disposition;
using knowledge::KnowledgeUnit;
using knowledge::Region;
using knowledge::SourceRecord;
using knowledge::testing::card_source;
using knowledge::testing::document_source;
using knowledge::testing::grounded_unit;
using knowledge::testing::text_evidence;

constexpr std::string_view kSchema = R"sql(
  CREATE TABLE knowledge_sources(id TEXT PRIMARY KEY, record_json TEXT, active INTEGER);
  CREATE TABLE knowledge_units(record_json);
  CREATE TABLE knowledge_analysis_windows(report_json);
)sql";
constexpr std::string_view kRefusal =
    "Stored knowledge or coverage has unsupported or corrupt content. The database was not modified.";

Result<void> accept_coverage(const CoverageReceipt&, std::span<const SourceRecord>, std::span<const AcceptedUnit>,
                             std::span<const std::string>) {
  return {};
}

// Counts the statements that read knowledge sources, through SQLite's statement trace.
int trace_source_reads(unsigned, void* context, void* statement, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (sql != nullptr && std::strstr(sql, "FROM knowledge_sources") != nullptr) ++*static_cast<int*>(context);
  return 0;
}

KnowledgeUnit stored_unit(const SourceRecord& source, knowledge::KnowledgeUnitInput content) {
  return {knowledge::testing::hex_id("unit"), source.id, source.content_hash, source.origin, std::move(content)};
}

// A report whose accepted units cite the given evidence, with one exposed region per cited
// piece of evidence, and missing sources derived as stored reports have them.
AnalysisReport covered_report(std::vector<AcceptedUnit> accepted, std::span<const SourceRecord> sources) {
  AnalysisReport report;
  report.accepted = std::move(accepted);
  CoverageReceipt coverage{1, std::string(64, 'a'), false, {}, {}};
  for (const AcceptedUnit& unit : report.accepted) {
    for (const auto& evidence : unit.content.grounding->evidence) {
      coverage.regions.push_back(Region{evidence.id, evidence.source_id, true, std::nullopt, Disposition::Interpreted});
    }
  }
  report.coverage = std::move(coverage);
  knowledge::finalize_window_report(report, sources);
  return report;
}

class KnowledgeEntryCheck : public ::testing::Test {
 protected:
  KnowledgeEntryCheck() : previous_coverage_check_(knowledge::install_coverage_receipt_check(accept_coverage)) {
    auto connection = sqlite::open_in_memory_connection();
    EXPECT_TRUE(connection && connection->exec_batch(kSchema));
    connection_.emplace(std::move(*connection));
    sqlite3_trace_v2(connection_->handle(), SQLITE_TRACE_STMT, trace_source_reads, &source_reads_);
  }
  ~KnowledgeEntryCheck() override { knowledge::install_coverage_receipt_check(previous_coverage_check_); }

  void run(std::string_view sql, const auto&... values) {
    auto statement = connection_->prepare(sql);
    ASSERT_TRUE(statement.has_value()) << statement.error().display_text();
    ASSERT_TRUE(statement->bind_all(values...));
    ASSERT_TRUE(statement->execute().has_value());
  }
  void store_source(const SourceRecord& source, bool active = true) {
    run("INSERT INTO knowledge_sources VALUES (?1, ?2, ?3)", source.id, json::encode(source), active);
  }
  void store_unit_text(const std::string& text) { run("INSERT INTO knowledge_units VALUES (?1)", text); }
  void store_report(const AnalysisReport& report) {
    run("INSERT INTO knowledge_analysis_windows VALUES (?1)", json::encode(report));
  }
  EntryCheckOutcome check() { return check_knowledge_payloads_at_entry(*connection_); }
  void expect_refused() {
    auto outcome = check();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), kRefusal);
  }

  std::optional<sqlite::Connection> connection_;
  int source_reads_ = 0;
  knowledge::CoverageReceiptCheck previous_coverage_check_;
  const SourceRecord source_ = document_source("doc", "p1", "Water boils at 100 degrees at sea level.");
};

TEST_F(KnowledgeEntryCheck, StoredUnitsWithinBudgetAreDecodedAndTheirTypedPayloadsChecked) {
  EXPECT_TRUE(check().has_value());  // empty tables

  const std::string unit = json::encode(stored_unit(source_, grounded_unit(source_, {})));
  std::string exact = unit;
  exact.append(kKnowledgePayloadByteBudget - exact.size(), ' ');
  store_unit_text(exact);
  EXPECT_TRUE(check().has_value());  // exactly 512,000 bytes: decoded and accepted

  run("DELETE FROM knowledge_units");
  store_unit_text(exact + " ");
  expect_refused();

  // Without details a unit passes, whatever its grounding holds; a deferred annotation that no
  // longer matches its statement does not.
  run("DELETE FROM knowledge_units");
  knowledge::KnowledgeUnitInput content = grounded_unit(source_, {});
  content.grounding->version = 7;
  store_unit_text(json::encode(stored_unit(source_, content)));
  EXPECT_TRUE(check().has_value());
  auto deferred = knowledge::admit_qualified_structure(
      *json::parse(
          R"({"kind":"quantity","subject":{"text":"The pressure","occurrence":0},"bounds":[{"label":{"text":">","occurrence":0},"value":{"text":"5","occurrence":0}}]})"),
      "The pressure must be >= 5 kPa.", knowledge::KnowledgeKind::Fact);
  ASSERT_TRUE(deferred.has_value());
  content.statement = "The pressure must be >= 6 kPa.";
  content.details = *deferred;
  store_unit_text(json::encode(stored_unit(source_, content)));
  expect_refused();

  run("DELETE FROM knowledge_units");
  run("INSERT INTO knowledge_units VALUES (5)");
  expect_refused();
  EXPECT_EQ(source_reads_, 0);
}

TEST_F(KnowledgeEntryCheck, ReportsReadEachRegionSourceOnceAsItsActiveRecord) {
  const std::vector<SourceRecord> sources{source_};
  store_source(source_);
  // Without coverage only the typed payloads are checked and no source is read: the report's
  // unit would not even pass its receipt rules.
  AnalysisReport uncovered;
  uncovered.accepted.push_back({source_.id, grounded_unit(source_, {})});
  store_report(uncovered);
  EXPECT_TRUE(check().has_value());
  EXPECT_EQ(source_reads_, 0);

  run("DELETE FROM knowledge_analysis_windows");
  AnalysisReport report =
      covered_report({{source_.id, grounded_unit(source_, {text_evidence(source_, 0, 5)})}}, sources);
  for (int i = 0; i < 19; ++i) report.coverage->regions.push_back(report.coverage->regions.front());
  store_report(report);
  EXPECT_TRUE(check().has_value());
  EXPECT_EQ(source_reads_, 1);  // twenty regions, one source

  run("UPDATE knowledge_sources SET active = 0");
  expect_refused();
}

TEST_F(KnowledgeEntryCheck, EveryReceiptRefusalEndsInTheFixedSentence) {
  const std::vector<SourceRecord> sources{source_};
  store_source(source_);
  AnalysisReport report =
      covered_report({{source_.id, grounded_unit(source_, {text_evidence(source_, 0, 5)})}}, sources);
  report.missing_sources.push_back(source_.id);
  store_report(report);
  expect_refused();

  // The coverage check's own refusal (here: no coverage check installed) ends the same way.
  run("DELETE FROM knowledge_analysis_windows");
  report.missing_sources.clear();
  store_report(report);
  EXPECT_TRUE(check().has_value());
  knowledge::install_coverage_receipt_check(nullptr);
  expect_refused();

  tamrel::testing::DiagnosticLogCapture capture;
  const auto changes = sqlite3_total_changes64(connection_->handle());
  expect_refused();
  EXPECT_EQ(sqlite3_total_changes64(connection_->handle()), changes);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(KnowledgeEntryCheck, WindowReceiptRules) {
  const SourceRecord first = document_source("doc", "p1", "Water boils at 100 degrees at sea level.");
  const SourceRecord second = document_source("doc", "p2", "Ice melts at 0 degrees.");
  const SourceRecord third = document_source("doc", "p3", "Steam is hot.");
  const SourceRecord front = card_source("card", "front", "What is osmosis?");
  const SourceRecord back = card_source("card", "back", "Diffusion of water through a membrane.");
  const std::vector<SourceRecord> documents{first, second, third};
  const std::vector<SourceRecord> cards{front, back};
  const AcceptedUnit own{first.id, grounded_unit(first, {text_evidence(first, 0, 5)})};
  const std::string invalid_coverage = "The semantic-window receipt has invalid coverage.";
  const std::string mixed = "The semantic-window receipt mixes unrelated source authority.";
  const std::string changed =
      "This material changed while AI processing was running. Prepare its current revision and retry.";

  AnalysisReport many = covered_report(std::vector<AcceptedUnit>(129, own), documents);
  AnalysisReport reordered = covered_report({own}, documents);
  reordered.coverage.reset();
  knowledge::finalize_window_report(reordered, documents);
  std::swap(reordered.missing_sources[0], reordered.missing_sources[1]);
  AnalysisReport sibling_segment = covered_report(
      {{first.id, grounded_unit(first, {text_evidence(first, 0, 5), text_evidence(second, 0, 3)})}}, documents);
  AnalysisReport sibling_card = covered_report(
      {{front.id, grounded_unit(front, {text_evidence(front, 0, 4), text_evidence(back, 0, 9)})}}, cards);
  AnalysisReport unknown_source = covered_report({own}, documents);
  AnalysisReport without_grounding = covered_report({own}, documents);
  without_grounding.accepted[0].content.grounding.reset();
  knowledge::finalize_window_report(without_grounding, documents);  // its regions are unresolved now
  SourceRecord edited = second;
  edited.text = "Ice melts at 1 degree.";
  edited.content_hash = sha256_hex(edited.text);

  struct Case {
    const char* label;
    AnalysisReport report;
    std::vector<SourceRecord> sources;
    std::string code;  // empty: accepted
    std::string message;
  };
  const Case cases[] = {
      {"one accepted unit", covered_report({own}, documents), documents, "", ""},
      {"129 accepted units", many, documents, "invalid_semantic_content", invalid_coverage},
      {"a no-learning source listed twice",
       [&] {
         AnalysisReport r = covered_report({own}, documents);
         r.no_learning = {second.id, second.id};  // the derived missing sources stay empty
         return r;
       }(),
       documents, "invalid_semantic_content", invalid_coverage},
      {"missing sources in another order", reordered, documents, "invalid_semantic_content", invalid_coverage},
      {"a segment citing another segment of its document", sibling_segment, documents, "", ""},
      {"a card citing another card of the same owner", sibling_card, cards, "invalid_semantic_content", mixed},
      {"a cited segment that changed since",
       sibling_segment,
       {first, edited, third},
       "semantic_source_changed",
       changed},
      {"a unit whose source left the window", unknown_source, {second, third}, "semantic_source_changed", changed},
      {"a unit without grounding", without_grounding, documents, "invalid_semantic_content",
       "A v2 analysis unit has no native evidence."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto valid = knowledge::validate_semantic_window_receipt(c.sources, c.report);
    if (c.code.empty()) {
      EXPECT_TRUE(valid.has_value()) << valid.error().message;
    } else {
      ASSERT_FALSE(valid.has_value());
      EXPECT_EQ(valid.error(), CommandError(c.code, c.message));
    }
  }
}

}  // namespace
}  // namespace tamrel::database
