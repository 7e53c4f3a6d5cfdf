#include "document_ingestion/persistence/image_processing_receipt.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/hash.h"
#include "database/sqlite_error_mapping.h"
#include "documents/image_sets/image_projection_write.h"

namespace tamrel::document_ingestion {
namespace {

using database::database_error;
using database::database_result;
using documents::image_sets::MemberReceipt;
using documents::image_sets::RegionDecision;

constexpr std::string_view kDifferentEvidence = "A processing receipt describes different canonical evidence.";
constexpr std::string_view kExcludedContent = "Excluded image content entered the canonical projection.";

struct OverrideRow {
  std::string member_id;
  std::string region_id;
  std::string action;
};

const RegionDecision* find_region(const ImageReceipt& receipt, std::string_view member_id, std::string_view region_id) {
  for (const MemberReceipt& member : receipt.members) {
    if (member.member_id != member_id) continue;
    for (const RegionDecision& region : member.regions) {
      if (region.id == region_id) return &region;
    }
    return nullptr;
  }
  return nullptr;
}

const MemberReceipt* find_member(const ImageReceipt& receipt, std::string_view member_id) {
  for (const MemberReceipt& member : receipt.members) {
    if (member.member_id == member_id) return &member;
  }
  return nullptr;
}

// Step 5: a chunk takes over its stored key only when its evidence hash is unique in the
// receipt, that hash had exactly one stored key, and no other chunk carries that key now.
void carry_over_keys(ImageReceipt& receipt, const std::map<std::string, std::vector<std::string>>& stored) {
  std::unordered_map<std::string, int> occurrences;
  std::set<std::string> keys_in_use;
  for (const auto& chunk : receipt.chunks) {
    ++occurrences[chunk.evidence_sha256];
    keys_in_use.insert(chunk.stable_key);
  }
  for (auto& chunk : receipt.chunks) {
    if (occurrences[chunk.evidence_sha256] != 1) continue;
    const auto group = stored.find(chunk.evidence_sha256);
    if (group == stored.end() || group->second.size() != 1) continue;
    const std::string& stored_key = group->second.front();
    if (stored_key == chunk.stable_key || keys_in_use.contains(stored_key)) continue;
    keys_in_use.erase(chunk.stable_key);
    keys_in_use.insert(stored_key);
    chunk.stable_key = stored_key;
  }
}

Result<std::map<std::string, std::vector<std::string>>> read_stored_keys(sqlite::Connection& connection,
                                                                         std::string_view document_id) {
  auto statement = database_result(connection.prepare(
      "SELECT stable_key, evidence_sha256 FROM document_image_chunk_keys WHERE document_id = ?1"));
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = database_result(statement->bind_all(document_id)); !bound) return std::unexpected(bound.error());
  std::map<std::string, std::vector<std::string>> stored;
  for (;;) {
    auto has_row = database_result(statement->step());
    if (!has_row) return std::unexpected(has_row.error());
    if (!*has_row) return stored;
    auto key = database_result(statement->read_text(0));
    if (!key) return std::unexpected(key.error());
    auto evidence = database_result(statement->read_text(1));
    if (!evidence) return std::unexpected(evidence.error());
    stored[*evidence].push_back(std::move(*key));
  }
}

// Step 7: every override row is read before any is moved.
Result<std::vector<OverrideRow>> read_overrides(sqlite::Connection& connection, std::string_view document_id) {
  auto statement = database_result(connection.prepare(
      "SELECT member_id, region_id, action FROM document_image_overrides WHERE document_id = ?1 ORDER BY region_id"));
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = database_result(statement->bind_all(document_id)); !bound) return std::unexpected(bound.error());
  std::vector<OverrideRow> rows;
  for (;;) {
    auto has_row = database_result(statement->step());
    if (!has_row) return std::unexpected(has_row.error());
    if (!*has_row) return rows;
    OverrideRow row;
    for (auto [column, field] : {std::pair{0, &row.member_id}, std::pair{1, &row.region_id}, std::pair{2, &row.action}}) {
      auto text = database_result(statement->read_text(column));
      if (!text) return std::unexpected(text.error());
      *field = std::move(*text);
    }
    rows.push_back(std::move(row));
  }
}

Result<void> move_overrides(sqlite::Connection& connection, const ImageReceipt& stored, const ImageReceipt& fresh) {
  auto rows = read_overrides(connection, fresh.document_id);
  if (!rows) return std::unexpected(rows.error());
  auto remove = database_result(connection.prepare("DELETE FROM document_image_overrides WHERE document_id = ?1 AND region_id = ?2"));
  if (!remove) return std::unexpected(remove.error());
  auto insert = database_result(connection.prepare(
      "INSERT INTO document_image_overrides (document_id, member_id, region_id, action) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(document_id, region_id) DO UPDATE SET member_id = excluded.member_id, action = excluded.action"));
  if (!insert) return std::unexpected(insert.error());
  for (const OverrideRow& row : *rows) {
    const RegionDecision* old_region = find_region(stored, row.member_id, row.region_id);
    if (old_region == nullptr) continue;
    const MemberReceipt* member = find_member(fresh, row.member_id);
    if (member == nullptr) continue;
    const RegionDecision* match = nullptr;
    int matches = 0;
    for (const RegionDecision& region : member->regions) {
      if (region.text == old_region->text) {
        match = &region;
        ++matches;
      }
    }
    if (matches != 1 || match->id == row.region_id) continue;
    if (auto bound = database_result(remove->bind_all(fresh.document_id, row.region_id)); !bound) return bound;
    if (auto done = database_result(remove->execute()); !done) return std::unexpected(done.error());
    if (auto bound = database_result(insert->bind_all(fresh.document_id, row.member_id, match->id, row.action)); !bound) {
      return bound;
    }
    if (auto done = database_result(insert->execute()); !done) return std::unexpected(done.error());
  }
  return {};
}

Result<void> run_statement(sqlite::Connection& connection, std::string_view sql, std::string_view first,
                           std::string_view second) {
  auto statement = database_result(connection.prepare(sql));
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = database_result(statement->bind_all(first, second)); !bound) return bound;
  if (auto done = database_result(statement->execute()); !done) return std::unexpected(done.error());
  return {};
}

}  // namespace

CommandError invalid_image_processing(std::string message) {
  return {"invalid_image_processing", std::move(message)};
}

Result<void> check_receipt_document(const ImageReceipt& receipt, std::string_view document_id) {
  if (receipt.document_id != document_id) {
    return std::unexpected(invalid_image_processing(std::string(kDifferentEvidence)));
  }
  return {};
}

Result<void> check_image_processing_receipt(const ImageReceipt& receipt,
                                            const document_canonical::CanonicalDocument& record) {
  if (receipt.chunks.size() != record.semantic_chunks.size()) {
    return std::unexpected(invalid_image_processing("The image receipt is missing a canonical learning source."));
  }
  for (std::size_t i = 0; i < receipt.chunks.size(); ++i) {
    if (receipt.chunks[i].projection_sha256 != record.semantic_chunks[i].content_sha256) {
      return std::unexpected(invalid_image_processing(std::string(kDifferentEvidence)));
    }
  }
  if (receipt.members.size() != record.units.size()) {
    return std::unexpected(invalid_image_processing("A processing receipt is missing image source units."));
  }
  for (std::size_t i = 0; i < receipt.members.size(); ++i) {
    const MemberReceipt& member = receipt.members[i];
    std::string kept;
    bool first = true;
    for (const RegionDecision& region : member.regions) {
      if (!documents::image_sets::region_role_keeps_text(region.role)) continue;
      if (!first) kept.push_back('\n');
      first = false;
      kept += region.text;
    }
    if (kept != record.units[i].plain_text) {
      return std::unexpected(invalid_image_processing(std::string(kExcludedContent)));
    }
    if (member.visual_withheld) {
      const auto unit_number = static_cast<std::int64_t>(i + 1);
      for (const auto& asset : record.assets) {
        if (asset.source_unit_number == unit_number) {
          return std::unexpected(invalid_image_processing(std::string(kExcludedContent)));
        }
      }
    }
  }
  return {};
}

Result<void> store_image_processing_receipt(sqlite::Connection& connection, std::string_view document_id,
                                            const ImageReceipt& receipt,
                                            const document_canonical::CanonicalDocument& record) {
  if (auto same = check_receipt_document(receipt, document_id); !same) return same;
  if (auto checked_receipt = check_image_processing_receipt(receipt, record); !checked_receipt) return checked_receipt;
  ImageReceipt copy = receipt;
  auto stored_keys = read_stored_keys(connection, copy.document_id);
  if (!stored_keys) return std::unexpected(stored_keys.error());
  carry_over_keys(copy, *stored_keys);

  auto stored_receipt = documents::image_sets::load_image_processing_receipt(connection, copy.document_id);
  if (!stored_receipt) return std::unexpected(stored_receipt.error());
  if (*stored_receipt) {
    if (auto moved = move_overrides(connection, **stored_receipt, copy); !moved) return moved;
  }

  const std::string payload = documents::image_sets::write_image_receipt_json(copy);
  if (payload.size() > documents::image_sets::kImageReceiptByteLimit) {
    return std::unexpected(invalid_image_processing("The image source exceeds the processing-receipt budget."));
  }
  {
    auto statement = database_result(connection.prepare(
        "INSERT INTO document_image_receipts (document_id, manifest_sha256, filter_revision, version, payload_json, "
        "payload_sha256) VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(document_id) DO UPDATE SET "
        "manifest_sha256 = excluded.manifest_sha256, filter_revision = excluded.filter_revision, "
        "version = excluded.version, payload_json = excluded.payload_json, payload_sha256 = excluded.payload_sha256"));
    if (!statement) return std::unexpected(statement.error());
    if (auto bound = database_result(statement->bind_all(copy.document_id, copy.manifest_sha256, copy.filter_revision,
                                                 static_cast<std::int64_t>(copy.version), payload, sha256_hex(payload)));
        !bound) {
      return bound;
    }
    if (auto done = database_result(statement->execute()); !done) return std::unexpected(done.error());
  }
  {
    auto cleared = database_result(connection.prepare("DELETE FROM document_image_chunk_keys WHERE document_id = ?1"));
    if (!cleared) return std::unexpected(cleared.error());
    if (auto bound = database_result(cleared->bind_all(copy.document_id)); !bound) return bound;
    if (auto done = database_result(cleared->execute()); !done) return std::unexpected(done.error());
    auto insert = database_result(connection.prepare(
        "INSERT INTO document_image_chunk_keys (document_id, chunk_index, stable_key, evidence_sha256) "
        "VALUES (?1, ?2, ?3, ?4)"));
    if (!insert) return std::unexpected(insert.error());
    for (std::size_t i = 0; i < copy.chunks.size(); ++i) {
      if (auto bound = database_result(insert->bind_all(copy.document_id, static_cast<std::int64_t>(i), copy.chunks[i].stable_key,
                                                copy.chunks[i].evidence_sha256));
          !bound) {
        return bound;
      }
      if (auto done = database_result(insert->execute()); !done) return std::unexpected(done.error());
    }
  }
  if (auto set = run_statement(connection, "UPDATE documents SET adapter_backend = ?2 WHERE id = ?1", copy.document_id,
                               record.adapter_backend);
      !set) {
    return set;
  }
  return run_statement(connection, "UPDATE document_image_sets SET prepared_manifest_sha256 = ?2 WHERE document_id = ?1",
                       copy.document_id, copy.manifest_sha256);
}

Result<void> validate_image_content_fingerprint(std::string_view text) {
  bool valid = text.size() == 64;
  for (char c : text) valid = valid && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  if (!valid) return std::unexpected(CommandError("invalid_image_set", "Invalid native image-set content fingerprint."));
  return {};
}

}  // namespace tamrel::document_ingestion
