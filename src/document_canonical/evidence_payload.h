// The two records of a block's canonical evidence. `EvidencePayload` is what the block says — its
// role and either its text or its structured table (cell bounds removed) — and is addressed by
// the SHA-256 of its written text, so equal content anywhere has one payload. `EvidenceLocation`
// is where and how that content stands in one occurrence: source node, bounds, cell bounds,
// heading path, assets and attributes; its exact written text is part of the occurrence's
// identity.
//
// Written form: one compact object, every key in declared order, absent values as null, floats
// in their shortest exact form, attributes sorted by the UTF-8 bytes of their keys (nested
// objects keep their own order). Reading takes an object only, keys in any order and each at
// most once, unknown keys refused, "version" and "sourceNode" integers 0..4,294,967,295, and no
// null for a required key. The readers check shapes only; the evidence store applies the
// invariants. Pure; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "document_canonical/block_role.h"
#include "document_canonical/block_structure.h"
#include "document_canonical/canonical_document.h"
#include "document_canonical/json_words.h"

namespace tamrel::document_canonical {

inline constexpr std::uint32_t evidence_record_version = 1;

struct EvidencePayload {
  std::uint32_t version = evidence_record_version;
  CanonicalBlockRole role = CanonicalBlockRole::Paragraph;
  std::optional<std::string> text;
  std::optional<TableStructure> table;
  friend bool operator==(const EvidencePayload&, const EvidencePayload&) = default;
};

struct EvidenceLocation {
  std::uint32_t version = evidence_record_version;
  std::optional<std::uint32_t> source_node;
  std::optional<SourceBounds> extractor_bounds;
  std::optional<BlockGeometry> normalized_bounds;
  std::vector<std::optional<SourceBounds>> cell_bounds;
  std::vector<std::string> headings;
  std::vector<std::string> assets;
  std::map<std::string, json::Value> attributes;  // ordered by key bytes
  friend bool operator==(const EvidenceLocation&, const EvidenceLocation&) = default;
};

std::string write_evidence_payload_json(const EvidencePayload& payload);
std::string write_evidence_location_json(const EvidenceLocation& location);
std::expected<EvidencePayload, json::JsonDecodeError> read_evidence_payload_json(std::string_view text);
std::expected<EvidenceLocation, json::JsonDecodeError> read_evidence_location_json(std::string_view text);

}  // namespace tamrel::document_canonical
