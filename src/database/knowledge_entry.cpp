#include "database/knowledge_entry.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/active_source.h"
#include "knowledge/analysis_report.h"
#include "knowledge/knowledge_unit.h"
#include "knowledge/qualified_structure_rules.h"
#include "knowledge/window_receipt.h"

namespace tamrel::database {
namespace {

constexpr std::string_view kRefusal =
    "Stored knowledge or coverage has unsupported or corrupt content. The database was not modified.";

bool typed_payload_passes(const knowledge::KnowledgeUnitInput& content) {
  return !content.details || knowledge::validate_typed_payload(*content.details, content.statement, content.kind);
}

bool unit_passes(std::string_view text) {
  auto unit = json::decode_text<knowledge::KnowledgeUnit>(text);
  return unit && typed_payload_passes(unit->content);
}

// The distinct sources the regions name, in order of first occurrence, each read once as its
// active record.
bool load_region_sources(sqlite::Connection& connection, const knowledge::CoverageReceipt& coverage,
                         std::vector<knowledge::SourceRecord>& sources) {
  std::set<std::string_view> seen;
  for (const knowledge::Region& region : coverage.regions) {
    if (!seen.insert(region.source_id).second) continue;
    auto source = knowledge::load_active_source_record(connection, region.source_id);
    if (!source || !*source) return false;
    sources.push_back(std::move(**source));
  }
  return true;
}

bool report_passes(sqlite::Connection& connection, std::string_view text) {
  auto report = json::decode_text<knowledge::AnalysisReport>(text);
  if (!report) return false;
  for (const knowledge::AcceptedUnit& unit : report->accepted) {
    if (!typed_payload_passes(unit.content)) return false;
  }
  if (!report->coverage) return true;
  std::vector<knowledge::SourceRecord> sources;
  return load_region_sources(connection, *report->coverage, sources) &&
         knowledge::validate_semantic_window_receipt(sources, *report).has_value();
}

// Steps through every row of `sql`, handing each stored text within budget to `passes`.
template <class Passes>
bool scan_payloads(sqlite::Connection& connection, std::string_view sql, Passes passes) {
  auto statement = connection.prepare(sql);
  if (!statement || !statement->bind_all()) return false;
  while (true) {
    auto has_row = statement->step();
    if (!has_row) return false;
    if (!*has_row) return true;
    auto text = statement->read_text(0);
    if (!text || text->size() > kKnowledgePayloadByteBudget || !passes(*text)) return false;
  }
}

}  // namespace

EntryCheckOutcome check_knowledge_payloads_at_entry(sqlite::Connection& connection) {
  if (!scan_payloads(connection, "SELECT record_json FROM knowledge_units", unit_passes) ||
      !scan_payloads(connection, "SELECT report_json FROM knowledge_analysis_windows",
                     [&](std::string_view text) { return report_passes(connection, text); })) {
    return std::unexpected(std::string(kRefusal));
  }
  return {};
}

}  // namespace tamrel::database
