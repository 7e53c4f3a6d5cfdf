// The stored knowledge payload check at library open: every `knowledge_units`.`record_json` and
// every `knowledge_analysis_windows`.`report_json` is read back and held against this build's
// formats and rules — texts of at most 512,000 bytes (checked before decoding), strict decoding,
// typed payloads of units and accepted units, and for a report with a coverage receipt the whole
// window receipt against the active records of the sources its regions name (each read once).
//
// Every failure answers the one sentence "Stored knowledge or coverage has unsupported or corrupt
// content. The database was not modified."; the underlying reason is dropped and no row is named.
// One row in memory at a time; nothing written or logged; statements released before the answer.
// Runs on the opening thread, on a connection no other part of the system can reach yet. The
// caller runs it from public schema 14 on.
#pragma once

#include <cstddef>

#include "database/payload_entry.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

// The largest stored knowledge text, inclusive.
inline constexpr std::size_t kKnowledgePayloadByteBudget = 512'000;

EntryCheckOutcome check_knowledge_payloads_at_entry(sqlite::Connection& connection);

}  // namespace tamrel::database
