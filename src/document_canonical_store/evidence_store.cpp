#include "document_canonical_store/evidence_store.h"

#include <cmath>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "database/identifiers.h"
#include "database/sqlite_error_mapping.h"
#include "document_canonical/block_structure.h"

namespace tamrel::document_canonical_store {
namespace {

using database::database_error;
using database::database_result;
using document_canonical::BlockStructure;
using document_canonical::CanonicalBlockRole;
using document_canonical::EvidenceLocation;
using document_canonical::invalid_canonical_evidence;
using document_canonical::SourceBounds;

constexpr std::size_t kPayloadTextScalarLimit = 250'000;

std::unexpected<CommandError> refused() { return std::unexpected(invalid_canonical_evidence()); }

// Tab, line feed, or a character from U+0020 upward outside U+007F..U+009F; at most 250,000
// characters. The text is well-formed UTF-8, so C1 controls are exactly the pairs C2 80..C2 9F.
bool evidence_text_is_clean(std::string_view text) {
  std::size_t scalars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80 && ++scalars > kPayloadTextScalarLimit) return false;
    if (byte < 0x20 && byte != '\t' && byte != '\n') return false;
    if (byte == 0x7F) return false;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

bool finite(double value) { return std::isfinite(value); }

// The occurrence identity key: (payload hash, unit number, location text), compared exactly.
using IdentityKey = std::tuple<std::string, std::int64_t, std::string>;

struct PendingLink {
  std::string occurrence_id;
  std::uint32_t target_node = 0;
  std::string_view kind;
};

Result<std::unordered_map<std::int64_t, std::string>> read_unit_files(sqlite::Connection& connection,
                                                                      std::string_view document_id) {
  auto statement = database_result(connection.prepare(
      "SELECT u.unit_number, f.sha256 FROM document_source_units u JOIN document_source_files f "
      "ON f.document_id = u.document_id AND f.file_ordinal = u.source_file_ordinal WHERE u.document_id = ?1"));
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = database_result(statement->bind_all(document_id)); !bound) return std::unexpected(bound.error());
  std::unordered_map<std::int64_t, std::string> files;
  for (;;) {
    auto has_row = database_result(statement->step());
    if (!has_row) return std::unexpected(has_row.error());
    if (!*has_row) return files;
    auto unit = database_result(statement->read_int64(0));
    if (!unit) return std::unexpected(unit.error());
    auto sha = database_result(statement->read_text(1));
    if (!sha) return std::unexpected(sha.error());
    files.emplace(*unit, std::move(*sha));
  }
}

Result<std::map<IdentityKey, std::vector<std::string>>> read_existing_identities(sqlite::Connection& connection,
                                                                                std::string_view document_id) {
  auto statement = database_result(connection.prepare(
      "SELECT id, source_unit_number, payload_sha256, location_json FROM document_evidence_occurrences "
      "WHERE document_id = ?1 ORDER BY id"));
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = database_result(statement->bind_all(document_id)); !bound) return std::unexpected(bound.error());
  std::map<IdentityKey, std::vector<std::string>> existing;
  for (;;) {
    auto has_row = database_result(statement->step());
    if (!has_row) return std::unexpected(has_row.error());
    if (!*has_row) return existing;
    auto id = database_result(statement->read_text(0));
    if (!id) return std::unexpected(id.error());
    auto unit = database_result(statement->read_int64(1));
    if (!unit) return std::unexpected(unit.error());
    auto payload = database_result(statement->read_text(2));
    if (!payload) return std::unexpected(payload.error());
    auto location = database_result(statement->read_text(3));
    if (!location) return std::unexpected(location.error());
    existing[IdentityKey{std::move(*payload), *unit, std::move(*location)}].push_back(std::move(*id));
  }
}

Result<void> run(sqlite::Connection& connection, std::string_view sql, std::string_view document_id) {
  auto statement = database_result(connection.prepare(sql));
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = database_result(statement->bind_all(document_id)); !bound) return std::unexpected(bound.error());
  if (auto done = database_result(statement->execute()); !done) return std::unexpected(done.error());
  return {};
}

// The checks of one occurrence row against its payload and block.
Result<void> check_occurrence(const sqlite::Statement& row) {
  auto location_json = database_result(row.read_text(0));
  if (!location_json) return std::unexpected(location_json.error());
  if (location_json->size() > kEvidenceJsonByteLimit) return refused();
  auto location = document_canonical::read_evidence_location_json(*location_json);
  if (!location) return refused();
  auto payload_json = database_result(row.read_optional_text(3));
  if (!payload_json) return std::unexpected(payload_json.error());
  if (!*payload_json || (*payload_json)->size() > kEvidenceJsonByteLimit) return refused();
  auto payload = document_canonical::read_evidence_payload_json(**payload_json);
  if (!payload) return refused();
  if (location->version != document_canonical::evidence_record_version) return refused();

  auto block_index = database_result(row.read_optional_int64(2));
  if (!block_index) return std::unexpected(block_index.error());
  auto block_text = database_result(row.read_optional_text(4));
  if (!block_text) return std::unexpected(block_text.error());
  auto block_role = database_result(row.read_optional_text(5));
  if (!block_role) return std::unexpected(block_role.error());
  auto block_unit = database_result(row.read_optional_int64(6));
  if (!block_unit) return std::unexpected(block_unit.error());
  if (!*block_index || !*block_text || !*block_role || !*block_unit) return refused();
  auto unit = database_result(row.read_int64(1));
  if (!unit) return std::unexpected(unit.error());
  if (*unit != **block_unit) return refused();

  auto projection = evidence_payload_text(*payload);
  if (!projection || *projection != **block_text) return refused();
  if (document_canonical::canonical_block_role_word(payload->role) != **block_role) return refused();
  const std::size_t cells = payload->table ? payload->table->cells.size() : 0;
  if (cells != location->cell_bounds.size()) return refused();
  BlockStructure structure;
  structure.source_node = location->source_node;
  structure.extractor_bounds = location->extractor_bounds;
  if (!document_canonical::validate_block_structure(structure, payload->role)) return refused();
  for (const auto& bounds : location->cell_bounds) {
    if (bounds && !document_canonical::validate_source_bounds(*bounds)) return refused();
  }
  if (const auto& g = location->normalized_bounds) {
    if (!finite(g->x) || !finite(g->y) || !finite(g->width) || !finite(g->height) || g->width < 0 ||
        g->height < 0) {
      return refused();
    }
  }
  return {};
}

class StoreEvidenceWriter final : public document_canonical::DocumentEvidenceWriter {
 public:
  Result<void> write_document_evidence(sqlite::Connection& connection, std::string_view document_id,
                                       std::span<const CanonicalBlock> blocks,
                                       const BlockAttributeObjects& attributes) const override {
    return write_canonical_evidence(connection, document_id, blocks, attributes);
  }
};

}  // namespace

Result<void> validate_evidence_payload(const EvidencePayload& payload) {
  if (payload.version != document_canonical::evidence_record_version) return refused();
  if (payload.text.has_value() == payload.table.has_value()) return refused();
  if (payload.table) {
    if (payload.role != CanonicalBlockRole::Table) return refused();
    if (!document_canonical::validate_structured_table(*payload.table)) return refused();
    return {};
  }
  if (!evidence_text_is_clean(*payload.text)) return refused();
  return {};
}

Result<std::string> evidence_payload_text(const EvidencePayload& payload) {
  if (auto valid = validate_evidence_payload(payload); !valid) return std::unexpected(valid.error());
  if (payload.text) return *payload.text;
  auto projection = document_canonical::check_table_text_budget(*payload.table);
  if (!projection) return refused();
  return std::move(*projection);
}

Result<BuiltEvidence> build_evidence_payload(const CanonicalBlock& block, const json::Object* attributes_override) {
  EvidencePayload payload;
  payload.role = block.role;
  EvidenceLocation location;
  if (block.structure) {
    if (auto valid = document_canonical::validate_block_structure(*block.structure, block.role); !valid) {
      return std::unexpected(valid.error());
    }
    location.source_node = block.structure->source_node;
    location.extractor_bounds = block.structure->extractor_bounds;
    if (block.structure->table) {
      auto table = *block.structure->table;
      location.cell_bounds.reserve(table.cells.size());
      for (auto& cell : table.cells) {
        location.cell_bounds.push_back(cell.bounds);
        cell.bounds.reset();
      }
      payload.table = std::move(table);
    }
  }
  if (!payload.table) payload.text = block.text;
  auto projection = evidence_payload_text(payload);
  if (!projection) return std::unexpected(projection.error());
  if (*projection != block.text) return refused();

  location.normalized_bounds = block.geometry;
  location.headings = block.heading_path;
  location.assets = block.asset_ids;
  if (attributes_override != nullptr) {
    for (const auto& [key, value] : *attributes_override) location.attributes.insert_or_assign(key, value);
  } else {
    for (const auto& [key, value] : block.attributes) location.attributes.emplace(key, json::Value(value));
  }

  BuiltEvidence built;
  built.payload_json = document_canonical::write_evidence_payload_json(payload);
  built.payload_sha256 = sha256_hex(built.payload_json);
  built.location_json = document_canonical::write_evidence_location_json(location);
  return built;
}

Result<void> write_canonical_evidence(sqlite::Connection& connection, std::string_view document_id,
                                      std::span<const CanonicalBlock> blocks, const BlockAttributeObjects& overrides) {
  // 1-2: the stored identities by key; keys held by two or more are ambiguous from the start.
  auto existing = read_existing_identities(connection, document_id);
  if (!existing) return std::unexpected(existing.error());
  std::set<IdentityKey> ambiguous;
  for (const auto& [key, ids] : *existing) {
    if (ids.size() >= 2) ambiguous.insert(key);
  }

  // 3: every block's evidence before anything changes; a key seen twice is ambiguous.
  std::vector<BuiltEvidence> built;
  std::vector<IdentityKey> keys;
  built.reserve(blocks.size());
  keys.reserve(blocks.size());
  std::set<IdentityKey> seen;
  for (const CanonicalBlock& block : blocks) {
    const auto found = overrides.find(block.block_index);
    auto evidence = build_evidence_payload(block, found == overrides.end() ? nullptr : &found->second);
    if (!evidence) return std::unexpected(evidence.error());
    IdentityKey key{evidence->payload_sha256, block.source_unit_number, evidence->location_json};
    if (!seen.insert(key).second) ambiguous.insert(key);
    keys.push_back(std::move(key));
    built.push_back(std::move(*evidence));
  }

  // 4-5
  auto unit_files = read_unit_files(connection, document_id);
  if (!unit_files) return std::unexpected(unit_files.error());
  if (auto cleared = run(connection, "UPDATE document_evidence_occurrences SET block_index = NULL WHERE document_id = ?1",
                         document_id);
      !cleared) {
    return cleared;
  }
  if (auto cleared = run(connection,
                         "DELETE FROM document_evidence_links WHERE occurrence_id IN "
                         "(SELECT id FROM document_evidence_occurrences WHERE document_id = ?1)",
                         document_id);
      !cleared) {
    return cleared;
  }

  // 6: one payload insert and one occurrence upsert per block, statements reused across rows.
  auto insert_payload = database_result(connection.prepare_persistent(
      "INSERT INTO document_evidence_payloads (sha256, payload_json) VALUES (?1, ?2) ON CONFLICT(sha256) DO NOTHING"));
  if (!insert_payload) return std::unexpected(insert_payload.error());
  auto upsert_occurrence = database_result(connection.prepare_persistent(
      "INSERT INTO document_evidence_occurrences (id, document_id, block_index, source_file_sha256, "
      "source_unit_number, payload_sha256, location_json, identity_state) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
      "ON CONFLICT(id) DO UPDATE SET block_index = excluded.block_index, "
      "source_file_sha256 = excluded.source_file_sha256, identity_state = excluded.identity_state"));
  if (!upsert_occurrence) return std::unexpected(upsert_occurrence.error());

  std::unordered_map<std::uint32_t, std::vector<std::string>> node_identities;
  std::vector<PendingLink> pending_links;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const CanonicalBlock& block = blocks[i];
    const auto file = unit_files->find(block.source_unit_number);
    if (file == unit_files->end()) return refused();
    const BuiltEvidence& evidence = built[i];
    if (auto bound = database_result(insert_payload->bind_all(evidence.payload_sha256, evidence.payload_json)); !bound) {
      return std::unexpected(bound.error());
    }
    if (auto done = database_result(insert_payload->execute()); !done) return std::unexpected(done.error());

    std::vector<std::string> taken;
    if (auto node = existing->extract(keys[i])) taken = std::move(node.mapped());
    const bool is_ambiguous = ambiguous.contains(keys[i]);
    std::string identity;
    std::string_view state = "exact";
    if (is_ambiguous || taken.size() != 1) {
      auto fresh = database::generate_random_id(connection);
      if (!fresh) return std::unexpected(fresh.error());
      identity = std::move(*fresh);
      if (is_ambiguous) state = "ambiguous";
    } else {
      identity = std::move(taken.front());
    }
    const auto block_index = static_cast<std::int64_t>(
        std::min<std::uint64_t>(block.block_index, static_cast<std::uint64_t>(INT64_MAX)));
    if (auto bound = database_result(upsert_occurrence->bind_all(identity, document_id, block_index, file->second,
                                                         block.source_unit_number, evidence.payload_sha256,
                                                         evidence.location_json, state));
        !bound) {
      return std::unexpected(bound.error());
    }
    if (auto done = database_result(upsert_occurrence->execute()); !done) return std::unexpected(done.error());

    if (block.structure) {
      if (block.structure->source_node) node_identities[*block.structure->source_node].push_back(identity);
      for (const auto& link : block.structure->links) {
        pending_links.push_back(
            PendingLink{identity, link.target_node, document_canonical::structural_link_kind_word(link.kind)});
      }
    }
  }

  // 7: occurrences no block claimed; their payloads go with the release trigger.
  if (auto removed = run(connection,
                         "DELETE FROM document_evidence_occurrences WHERE document_id = ?1 AND block_index IS NULL",
                         document_id);
      !removed) {
    return removed;
  }

  // 8: a link resolves only when exactly one occurrence carries its target node.
  if (pending_links.empty()) return {};
  auto insert_link = database_result(connection.prepare_persistent(
      "INSERT INTO document_evidence_links (occurrence_id, target_node, kind, target_occurrence_id) "
      "VALUES (?1, ?2, ?3, ?4)"));
  if (!insert_link) return std::unexpected(insert_link.error());
  for (const PendingLink& link : pending_links) {
    std::optional<std::string_view> target;
    if (const auto found = node_identities.find(link.target_node);
        found != node_identities.end() && found->second.size() == 1) {
      target = found->second.front();
    }
    if (auto bound = database_result(insert_link->bind_all(link.occurrence_id, static_cast<std::int64_t>(link.target_node),
                                                   link.kind, target));
        !bound) {
      return std::unexpected(bound.error());
    }
    if (auto done = database_result(insert_link->execute()); !done) return std::unexpected(done.error());
  }
  return {};
}

Result<void> write_document_evidence(sqlite::Connection& connection, std::string_view document_id,
                                     std::span<const CanonicalBlock> blocks) {
  return write_canonical_evidence(connection, document_id, blocks, {});
}

Result<void> read_canonical_evidence(sqlite::Connection& connection) {
  {
    auto payloads = database_result(connection.prepare("SELECT sha256, payload_json FROM document_evidence_payloads"));
    if (!payloads) return std::unexpected(payloads.error());
    Sha256 hasher;
    for (;;) {
      auto has_row = database_result(payloads->step());
      if (!has_row) return std::unexpected(has_row.error());
      if (!*has_row) break;
      auto sha = database_result(payloads->read_text(0));
      if (!sha) return std::unexpected(sha.error());
      auto text = database_result(payloads->read_text(1));
      if (!text) return std::unexpected(text.error());
      if (text->size() > kEvidenceJsonByteLimit) return refused();
      hasher.update(*text);
      if (to_hex(hasher.finish()) != *sha) return refused();
      auto payload = document_canonical::read_evidence_payload_json(*text);
      if (!payload || !validate_evidence_payload(*payload)) return refused();
    }
  }
  {
    auto occurrences = database_result(connection.prepare(
        "SELECT o.location_json, o.source_unit_number, o.block_index, p.payload_json, b.text, b.role, "
        "b.source_unit_number FROM document_evidence_occurrences o "
        "LEFT JOIN document_evidence_payloads p ON p.sha256 = o.payload_sha256 "
        "LEFT JOIN document_source_blocks b ON b.document_id = o.document_id AND b.block_index = o.block_index"));
    if (!occurrences) return std::unexpected(occurrences.error());
    for (;;) {
      auto has_row = database_result(occurrences->step());
      if (!has_row) return std::unexpected(has_row.error());
      if (!*has_row) break;
      if (auto valid = check_occurrence(*occurrences); !valid) return valid;
    }
  }
  auto crossing = database_result(connection.prepare(
      "SELECT 1 FROM document_evidence_links l "
      "JOIN document_evidence_occurrences a ON a.id = l.occurrence_id "
      "JOIN document_evidence_occurrences b ON b.id = l.target_occurrence_id "
      "WHERE a.document_id <> b.document_id LIMIT 1"));
  if (!crossing) return std::unexpected(crossing.error());
  auto has_row = database_result(crossing->step());
  if (!has_row) return std::unexpected(has_row.error());
  if (*has_row) return refused();
  return {};
}

const document_canonical::DocumentEvidenceWriter& canonical_evidence_writer() {
  static const StoreEvidenceWriter writer;
  return writer;
}

}  // namespace tamrel::document_canonical_store
