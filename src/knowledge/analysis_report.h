// AnalysisReport: the stored receipt of one extraction window (`knowledge_analysis_windows`.
// `report_json`) — the units it accepted, the proposals it rejected, the sources it found without
// learning content or left missing, and its optional CoverageReceipt with one Region per evidence
// region of the window's plan. Written with members in declared order (`coverage` left out when
// none, `attachedImages` left out when empty, an absent `declared` as null); read strictly.
//
// finalize_window_report re-derives a report's missing sources and region states from its
// accepted units and no-learning list. validate_coverage_receipt belongs to the extraction
// contract, which installs it at wiring time; until then it refuses. Install before any library
// is opened; everything here may then be used from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "knowledge/knowledge_enumerations.h"
#include "knowledge/knowledge_unit.h"
#include "knowledge/source_record.h"

namespace tamrel::knowledge {

struct Region {
  std::string id;
  std::string source_id;
  bool exposed = false;
  std::optional<Disposition> declared;
  Disposition state = Disposition::Unresolved;
  friend bool operator==(const Region&, const Region&) = default;
};

struct CoverageReceipt {
  std::uint32_t version = 1;
  std::string plan_hash;
  bool images_attached = false;
  std::vector<EvidenceImage> attached_images;
  std::vector<Region> regions;
  friend bool operator==(const CoverageReceipt&, const CoverageReceipt&) = default;
};

struct RejectedUnit {
  std::uint64_t slot = 0;
  json::Value proposal;  // exactly as the model returned it
  std::string code;
  friend bool operator==(const RejectedUnit&, const RejectedUnit&) = default;
};

struct AnalysisReport {
  std::vector<AcceptedUnit> accepted;
  std::vector<RejectedUnit> rejected;
  std::vector<std::string> no_learning;
  std::vector<std::string> missing_sources;
  std::optional<CoverageReceipt> coverage;
  friend bool operator==(const AnalysisReport&, const AnalysisReport&) = default;
};

// The receipt as a JSON value, in its written form.
json::Value coverage_receipt_json(const CoverageReceipt& receipt);

// Sets every region's state from scratch: interpreted when an accepted unit's grounding cites its
// evidence id, else unresolved when not exposed, else no_learning when its source is listed as
// such, else its declared disposition, else unresolved.
void assign_region_states(CoverageReceipt& receipt, std::span<const AcceptedUnit> accepted,
                          std::span<const std::string> no_learning);

// Replaces `missingSources` with the ids, in source order, of the sources that are neither an
// accepted unit's source nor listed as no-learning; with a coverage receipt, re-derives the
// region states and replaces it again with the sources that keep an unresolved region.
void finalize_window_report(AnalysisReport& report, std::span<const SourceRecord> sources);

using CoverageReceiptCheck = Result<void> (*)(const CoverageReceipt& receipt, std::span<const SourceRecord> sources,
                                              std::span<const AcceptedUnit> accepted,
                                              std::span<const std::string> no_learning);

// Answers the previous check, so tests can put it back.
CoverageReceiptCheck install_coverage_receipt_check(CoverageReceiptCheck check);

// The installed check's answer; without one, "native_check_unavailable".
Result<void> validate_coverage_receipt(const CoverageReceipt& receipt, std::span<const SourceRecord> sources,
                                       std::span<const AcceptedUnit> accepted,
                                       std::span<const std::string> no_learning);

constexpr auto describe_json(json::For<Region>) {
  return json::record<Region>("Region", json::required("id", &Region::id),
                              json::required("sourceId", &Region::source_id),
                              json::required("exposed", &Region::exposed),
                              json::optional("declared", &Region::declared), json::required("state", &Region::state));
}
constexpr auto describe_json(json::For<CoverageReceipt>) {
  return json::record<CoverageReceipt>(
      "CoverageReceipt", json::required("version", &CoverageReceipt::version),
      json::required("planHash", &CoverageReceipt::plan_hash),
      json::required("imagesAttached", &CoverageReceipt::images_attached),
      json::defaulted("attachedImages", &CoverageReceipt::attached_images).omit_when_empty(),
      json::required("regions", &CoverageReceipt::regions));
}
constexpr auto describe_json(json::For<RejectedUnit>) {
  return json::record<RejectedUnit>("RejectedUnit", json::required<json::Usize>("slot", &RejectedUnit::slot),
                                    json::required("proposal", &RejectedUnit::proposal),
                                    json::required("code", &RejectedUnit::code));
}
constexpr auto describe_json(json::For<AnalysisReport>) {
  return json::record<AnalysisReport>(
      "AnalysisReport", json::required("accepted", &AnalysisReport::accepted),
      json::required("rejected", &AnalysisReport::rejected), json::required("noLearning", &AnalysisReport::no_learning),
      json::required("missingSources", &AnalysisReport::missing_sources),
      json::optional_with_default("coverage", &AnalysisReport::coverage).omit_when_none());
}

}  // namespace tamrel::knowledge
