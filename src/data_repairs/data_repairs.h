// Data repairs: a fixed table of three corrections, compiled into the program, that a library of
// the legacy public lineage receives once each at open, after its public migrations and before
// its conversion into the release lineage. Each repair runs in its own immediate transaction
// together with its row in the ledger `data_repairs` (version, name, checksum, time, changed
// rows), so a repair either happened completely and is recorded, or left nothing behind.
//
// Each repair names an implementation contract whose SHA-256 is stored beside it and recomputed
// before the ledger is read and before a repair runs; a ledger row records the contract its
// repair followed. A repair reads all its rows before its first write, and rewrites a row only
// through an update whose condition names the value it read: an update that does not change
// exactly one row means another writer moved the row ("lost ownership") and fails the repair.
//
// Every failure is one English sentence. Runs on the library open path, on the connection being
// opened, which nobody else can reach yet; no lock is taken here.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "database/sqlite/connection.h"

namespace tamrel::data_repairs {

using RepairOutcome = std::expected<void, std::string>;
// The number of rows a repair changed, or its failure.
using RepairCount = std::expected<std::int64_t, std::string>;

struct DataRepair {
  std::int64_t version = 0;
  std::string_view name;
  std::string_view contract;
  std::string_view checksum;  // SHA-256 of `contract`, 64 lower-case hexadecimal digits
  std::int64_t minimum_schema_version = 0;
  RepairCount (*apply)(sqlite::Connection&) = nullptr;
};

extern const std::array<DataRepair, 3> DATA_REPAIRS;

using DataRepairTable = std::span<const DataRepair>;

struct DataRepairRow {
  std::string name;
  std::string checksum;
};

// "The data repair ledger is missing from the public schema baseline." when the table is absent.
RepairOutcome ensure_data_repair_ledger(sqlite::Connection& connection);

// "Data repair {version} has a stale implementation-contract checksum in this application build."
RepairOutcome verify_data_repair_contract(const DataRepair& repair);

// Every ledger row must be one of the table's repairs with its exact name and checksum; rows may
// be missing. Reads only.
RepairOutcome read_data_repair_ledger(sqlite::Connection& connection, DataRepairTable repairs = DATA_REPAIRS);

// The ledger row of `version`, or none.
std::expected<std::optional<DataRepairRow>, std::string> read_data_repair_row(sqlite::Connection& connection,
                                                                              std::int64_t version);

// Runs, in version order, every repair whose minimum schema version is at most `schema_version`
// and that the ledger lacks; repairs committed before a failure stay.
RepairOutcome apply_pending_data_repairs(sqlite::Connection& connection, std::int64_t schema_version,
                                         DataRepairTable repairs = DATA_REPAIRS);

// Repair 1: `content_sha256` of `document_semantic_chunk_sources` by the chunk content-hash rule.
RepairCount repair_canonical_semantic_chunk_hashes(sqlite::Connection& connection);
// Repair 2: `content_sha256` of `document_source_blocks` by the block content-hash rule, with the
// role as stored.
RepairCount repair_canonical_block_hashes(sqlite::Connection& connection);
// Repair 3: document titles that a generated title replaced go back to the imported source title
// when that title was not derived from the file name.
RepairCount repair_document_artifact_user_edits(sqlite::Connection& connection);

// Adds one to a repair's count, stopping at the largest signed 64-bit value.
std::int64_t saturating_increment(std::int64_t count);

}  // namespace tamrel::data_repairs
