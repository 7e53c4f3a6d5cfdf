#include "data_repairs/data_repairs.h"

#include <fmt/format.h>

#include <limits>

#include "base/hash.h"
#include "platform/wall_clock.h"

namespace tamrel::data_repairs {
namespace {

// Ends a failed repair: rolls back when SQLite still holds the transaction, ignoring the
// rollback's own failure, and answers the step's error.
std::unexpected<std::string> roll_back(sqlite::Connection& connection, std::string error) {
  if (connection.in_transaction()) (void)connection.exec_batch("ROLLBACK");
  return std::unexpected(std::move(error));
}

RepairOutcome run_one_repair(sqlite::Connection& connection, const DataRepair& repair) {
  if (auto begun = connection.exec_batch("BEGIN IMMEDIATE"); !begun) {
    return std::unexpected(
        fmt::format("Could not start data repair {}: {}", repair.version, begun.error().display_text()));
  }
  auto changed = repair.apply(connection);
  if (!changed) return roll_back(connection, std::move(changed.error()));
  auto now = platform::platform_now_unix_ms();
  if (!now) return roll_back(connection, std::move(now.error()));
  auto recorded = [&]() -> sqlite::SqliteResult<void> {
    auto statement = connection.prepare(
        "INSERT INTO data_repairs (version, name, checksum, applied_at, changed_rows) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!statement) return std::unexpected(std::move(statement.error()));
    if (auto bound = statement->bind_all(repair.version, repair.name, repair.checksum, *now,
                                         *changed < 0 ? std::int64_t{0} : *changed);
        !bound) {
      return bound;
    }
    if (auto executed = statement->execute(); !executed) return std::unexpected(std::move(executed.error()));
    return {};
  }();
  if (!recorded) {
    return roll_back(connection,
                     fmt::format("Could not record data repair {}: {}", repair.version, recorded.error().display_text()));
  }
  auto committed = connection.exec_batch("COMMIT");
  if (connection.in_transaction()) (void)connection.exec_batch("ROLLBACK");
  if (!committed) {
    return std::unexpected(
        fmt::format("Could not commit data repair {}: {}", repair.version, committed.error().display_text()));
  }
  return {};
}

}  // namespace

constinit const std::array<DataRepair, 3> DATA_REPAIRS{{
    {1, "canonical_semantic_chunk_hashes",
     "canonical_semantic_chunk_hashes_v1|sha256(locator={stable_identity}|types={element_types_csv}|heading={heading_"
     "or_empty}|text={full_text})",
     "779d93574a75f1e694fc4476bbf278ce7a540155cc4c35cf113f9ddb03d2a46f", 2, &repair_canonical_semantic_chunk_hashes},
    {2, "canonical_block_hashes",
     "canonical_block_hashes_v1|sha256(unit={source_unit_number}|ordinal={block_ordinal}|role={role}|headings={"
     "heading_path_gt_join}|assets={asset_ids_csv}|text={text})",
     "02a07faa3635627246ef361160e94fe80a4634f7d36c97dbc3d6cb0819846085", 2, &repair_canonical_block_hashes},
    {3, "document_artifact_user_edits",
     "document_artifact_user_edits_v1|restore pre-stage7 source_title when source_title is not a recognized "
     "filename-derived import title and stage7 ledger says generated document title was applied; clear applied "
     "ownership",
     "14c6f90de653f8227f0d43a5ab51c8d9be5651a5cab589e4e1cefe29b90e6031", 7, &repair_document_artifact_user_edits},
}};

std::int64_t saturating_increment(std::int64_t count) {
  return count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
}

RepairOutcome ensure_data_repair_ledger(sqlite::Connection& connection) {
  auto exists = sqlite::query_single_value(
      connection, "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'data_repairs')",
      &sqlite::Statement::read_bool);
  if (!exists) {
    return std::unexpected(fmt::format("Could not inspect the data repair ledger: {}", exists.error().display_text()));
  }
  if (!*exists) return std::unexpected(std::string("The data repair ledger is missing from the public schema baseline."));
  return {};
}

RepairOutcome verify_data_repair_contract(const DataRepair& repair) {
  if (sha256_hex(repair.contract) != repair.checksum) {
    return std::unexpected(fmt::format(
        "Data repair {} has a stale implementation-contract checksum in this application build.", repair.version));
  }
  return {};
}

RepairOutcome read_data_repair_ledger(sqlite::Connection& connection, DataRepairTable repairs) {
  if (auto ledger = ensure_data_repair_ledger(connection); !ledger) return ledger;
  for (const DataRepair& repair : repairs) {
    if (auto contract = verify_data_repair_contract(repair); !contract) return contract;
  }
  auto statement = connection.prepare("SELECT version, name, checksum FROM data_repairs ORDER BY version");
  if (!statement) {
    return std::unexpected(fmt::format("Could not inspect the data repair ledger: {}", statement.error().display_text()));
  }
  for (bool first = true;; first = false) {
    auto has_row = statement->step();
    if (!has_row) {
      const std::string_view template_text =
          first ? "Could not read the data repair ledger: {}" : "Could not decode a data repair row: {}";
      return std::unexpected(fmt::format(fmt::runtime(template_text), has_row.error().display_text()));
    }
    if (!*has_row) return {};
    auto version = statement->read_int64(0);
    auto name = version ? statement->read_text(1) : std::unexpected(version.error());
    auto checksum = name ? statement->read_text(2) : std::unexpected(name.error());
    if (!checksum) {
      return std::unexpected(fmt::format("Could not decode a data repair row: {}", checksum.error().display_text()));
    }
    bool recognised = false;
    for (const DataRepair& repair : repairs) {
      if (repair.version == *version && repair.name == *name && repair.checksum == *checksum) recognised = true;
    }
    if (!recognised) {
      return std::unexpected(fmt::format("Data repair {} is not recognized by this application build.", *version));
    }
  }
}

std::expected<std::optional<DataRepairRow>, std::string> read_data_repair_row(sqlite::Connection& connection,
                                                                              std::int64_t version) {
  const auto failure = [version](const sqlite::SqliteError& error) {
    return std::unexpected(fmt::format("Could not inspect data repair {}: {}", version, error.display_text()));
  };
  auto statement = connection.prepare("SELECT name, checksum FROM data_repairs WHERE version = ?1");
  if (!statement) return failure(statement.error());
  if (auto bound = statement->bind_all(version); !bound) return failure(bound.error());
  auto has_row = statement->step();
  if (!has_row) return failure(has_row.error());
  if (!*has_row) return std::nullopt;
  auto name = statement->read_text(0);
  if (!name) return failure(name.error());
  auto checksum = statement->read_text(1);
  if (!checksum) return failure(checksum.error());
  return DataRepairRow{std::move(*name), std::move(*checksum)};
}

RepairOutcome apply_pending_data_repairs(sqlite::Connection& connection, std::int64_t schema_version,
                                         DataRepairTable repairs) {
  if (auto ledger = ensure_data_repair_ledger(connection); !ledger) return ledger;
  for (const DataRepair& repair : repairs) {
    if (repair.minimum_schema_version > schema_version) continue;
    if (auto contract = verify_data_repair_contract(repair); !contract) return contract;
    auto row = read_data_repair_row(connection, repair.version);
    if (!row) return std::unexpected(std::move(row.error()));
    if (*row) {
      if ((*row)->name == repair.name && (*row)->checksum == repair.checksum) continue;
      return std::unexpected(fmt::format(
          "Data repair {} does not match this application build. The database was not modified.", repair.version));
    }
    if (auto applied = run_one_repair(connection, repair); !applied) return applied;
  }
  return {};
}

}  // namespace tamrel::data_repairs
