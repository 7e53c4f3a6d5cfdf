#include "knowledge/window_receipt.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "knowledge/evidence.h"
#include "knowledge/knowledge_errors.h"
#include "knowledge/unit_validation.h"

namespace tamrel::knowledge {
namespace {

const SourceRecord* first_source(std::span<const SourceRecord> sources, std::string_view id) {
  const auto found =
      std::find_if(sources.begin(), sources.end(), [&](const SourceRecord& source) { return source.id == id; });
  return found == sources.end() ? nullptr : &*found;
}

bool consistent_lists(std::span<const SourceRecord> sources, const AnalysisReport& report) {
  if (report.accepted.size() > kMaxAcceptedUnits || report.rejected.size() > kMaxRejectedUnits) return false;
  std::set<std::string_view> no_learning;
  for (const std::string& id : report.no_learning) {
    if (!no_learning.insert(id).second || first_source(sources, id) == nullptr) return false;
  }
  std::set<std::uint64_t> slots;
  return std::all_of(report.rejected.begin(), report.rejected.end(),
                     [&](const RejectedUnit& rejected) { return slots.insert(rejected.slot).second; });
}

// Some window source with the reference's id still verifies it.
bool verified_by_window(std::span<const SourceRecord> sources, const EvidenceReference& evidence) {
  return std::any_of(sources.begin(), sources.end(), [&](const SourceRecord& source) {
    return source.id == evidence.source_id && verify_evidence_selection(evidence, source).has_value();
  });
}

// Evidence of the same kind and origin as the unit's source, and either that source itself or,
// for a document, another segment of the same document.
bool same_authority(const SourceRecord& unit_source, const SourceRecord& evidence_source) {
  if (evidence_source.kind != unit_source.kind || evidence_source.origin != unit_source.origin) return false;
  return evidence_source.id == unit_source.id ||
         (unit_source.kind == KnowledgeSourceKind::Document && evidence_source.owner_id == unit_source.owner_id);
}

Result<void> check_accepted_unit(std::span<const SourceRecord> sources, const AcceptedUnit& unit) {
  const SourceRecord* unit_source = first_source(sources, unit.source_id);
  if (unit_source == nullptr) return std::unexpected(KnowledgeError::source_changed());
  if (auto valid = validate_knowledge_unit(unit.content, *unit_source); !valid) return valid;
  if (!unit.content.grounding) return std::unexpected(KnowledgeError::unit_without_evidence());
  const auto& evidence = unit.content.grounding->evidence;
  if (!std::all_of(evidence.begin(), evidence.end(),
                   [&](const EvidenceReference& reference) { return verified_by_window(sources, reference); })) {
    return std::unexpected(KnowledgeError::source_changed());
  }
  for (const EvidenceReference& reference : evidence) {
    const SourceRecord* evidence_source = first_source(sources, reference.source_id);
    if (evidence_source == nullptr) return std::unexpected(KnowledgeError::source_changed());
    if (!same_authority(*unit_source, *evidence_source)) {
      return std::unexpected(KnowledgeError::mixed_source_authority());
    }
  }
  return {};
}

}  // namespace

Result<void> validate_semantic_window_receipt(std::span<const SourceRecord> sources, const AnalysisReport& report) {
  if (report.coverage) {
    if (auto valid = validate_coverage_receipt(*report.coverage, sources, report.accepted, report.no_learning);
        !valid) {
      return valid;
    }
  }
  AnalysisReport derived = report;
  finalize_window_report(derived, sources);
  if (derived.missing_sources != report.missing_sources) {
    return std::unexpected(KnowledgeError::receipt_invalid_coverage());
  }
  if (!consistent_lists(sources, report)) return std::unexpected(KnowledgeError::receipt_invalid_coverage());
  for (const AcceptedUnit& unit : report.accepted) {
    if (auto valid = check_accepted_unit(sources, unit); !valid) return valid;
  }
  return {};
}

}  // namespace tamrel::knowledge
