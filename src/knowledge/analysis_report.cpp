#include "knowledge/analysis_report.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <string_view>

#include "knowledge/knowledge_errors.h"

namespace tamrel::knowledge {
namespace {

std::atomic<CoverageReceiptCheck> installed_coverage_receipt_check{nullptr};

bool listed(std::span<const std::string> list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

json::Value coverage_receipt_json(const CoverageReceipt& receipt) { return json::to_value(receipt); }

void assign_region_states(CoverageReceipt& receipt, std::span<const AcceptedUnit> accepted,
                          std::span<const std::string> no_learning) {
  std::set<std::string_view> cited;
  for (const AcceptedUnit& unit : accepted) {
    if (!unit.content.grounding) continue;
    for (const EvidenceReference& evidence : unit.content.grounding->evidence) cited.insert(evidence.id);
  }
  for (Region& region : receipt.regions) {
    if (cited.contains(region.id)) {
      region.state = Disposition::Interpreted;
    } else if (!region.exposed) {
      region.state = Disposition::Unresolved;
    } else if (listed(no_learning, region.source_id)) {
      region.state = Disposition::NoLearning;
    } else {
      region.state = region.declared.value_or(Disposition::Unresolved);
    }
  }
}

void finalize_window_report(AnalysisReport& report, std::span<const SourceRecord> sources) {
  std::vector<std::string> missing;
  for (const SourceRecord& source : sources) {
    const bool interpreted = std::any_of(report.accepted.begin(), report.accepted.end(),
                                         [&](const AcceptedUnit& unit) { return unit.source_id == source.id; });
    if (!interpreted && !listed(report.no_learning, source.id)) missing.push_back(source.id);
  }
  report.missing_sources = std::move(missing);
  if (!report.coverage) return;
  assign_region_states(*report.coverage, report.accepted, report.no_learning);
  missing.clear();
  for (const SourceRecord& source : sources) {
    const bool unresolved = std::any_of(
        report.coverage->regions.begin(), report.coverage->regions.end(),
        [&](const Region& region) { return region.source_id == source.id && region.state == Disposition::Unresolved; });
    if (unresolved) missing.push_back(source.id);
  }
  report.missing_sources = std::move(missing);
}

CoverageReceiptCheck install_coverage_receipt_check(CoverageReceiptCheck check) {
  return installed_coverage_receipt_check.exchange(check);
}

Result<void> validate_coverage_receipt(const CoverageReceipt& receipt, std::span<const SourceRecord> sources,
                                       std::span<const AcceptedUnit> accepted,
                                       std::span<const std::string> no_learning) {
  const CoverageReceiptCheck check = installed_coverage_receipt_check.load();
  if (check == nullptr) return std::unexpected(knowledge_check_unavailable());
  return check(receipt, sources, accepted, no_learning);
}

}  // namespace tamrel::knowledge
