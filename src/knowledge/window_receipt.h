// validate_semantic_window_receipt: the rule set of an extraction window's receipt, held against
// the current records of the window's sources (in window order). In order: the coverage receipt
// (when present) passes validate_coverage_receipt; the stored missing sources equal the
// re-derived ones; the report's bounds and lists are consistent; every accepted unit passes its
// unit rules against its own source, carries native evidence that the window's current sources
// still verify, and cites only sources of its own authority. The first broken rule answers. The
// report is not changed; re-derivation works on a copy. Pure; any thread.
#pragma once

#include <span>

#include "base/command_error.h"
#include "knowledge/analysis_report.h"
#include "knowledge/source_record.h"

namespace tamrel::knowledge {

inline constexpr std::size_t kMaxAcceptedUnits = 128;
inline constexpr std::size_t kMaxRejectedUnits = 128;

Result<void> validate_semantic_window_receipt(std::span<const SourceRecord> sources, const AnalysisReport& report);

}  // namespace tamrel::knowledge
