#include "document_canonical/evidence_payload.h"

namespace tamrel::document_canonical {
namespace {

using ObjectBounds = ObjectOnlyCodec<SourceBounds>;
using ObjectTable = ObjectOnlyCodec<TableStructure>;
using CellBoundsCodec = json::SequenceOf<std::optional<SourceBounds>, json::OptionalOf<SourceBounds, ObjectBounds>>;

constexpr auto payload_description() {
  return json::record<EvidencePayload>("EvidencePayload", json::required("version", &EvidencePayload::version),
                                       json::required("role", &EvidencePayload::role),
                                       json::optional("text", &EvidencePayload::text),
                                       json::optional<ObjectTable>("table", &EvidencePayload::table));
}

constexpr auto location_description() {
  return json::record<EvidenceLocation>(
      "EvidenceLocation", json::required("version", &EvidenceLocation::version),
      json::optional("sourceNode", &EvidenceLocation::source_node),
      json::optional<ObjectBounds>("extractorBounds", &EvidenceLocation::extractor_bounds),
      json::optional("normalizedBounds", &EvidenceLocation::normalized_bounds),
      json::required<CellBoundsCodec>("cellBounds", &EvidenceLocation::cell_bounds),
      json::required("headings", &EvidenceLocation::headings), json::required("assets", &EvidenceLocation::assets),
      json::required("attributes", &EvidenceLocation::attributes));
}

}  // namespace

constexpr auto describe_json(json::For<EvidencePayload>) { return payload_description(); }
constexpr auto describe_json(json::For<EvidenceLocation>) { return location_description(); }

}  // namespace tamrel::document_canonical

template <>
struct tamrel::json::Codec<tamrel::document_canonical::EvidencePayload>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::document_canonical::EvidencePayload> {};
template <>
struct tamrel::json::Codec<tamrel::document_canonical::EvidenceLocation>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::document_canonical::EvidenceLocation> {};

namespace tamrel::document_canonical {

std::string write_evidence_payload_json(const EvidencePayload& payload) { return json::encode(payload); }

std::string write_evidence_location_json(const EvidenceLocation& location) { return json::encode(location); }

std::expected<EvidencePayload, json::JsonDecodeError> read_evidence_payload_json(std::string_view text) {
  return json::decode_text<EvidencePayload>(text);
}

std::expected<EvidenceLocation, json::JsonDecodeError> read_evidence_location_json(std::string_view text) {
  return json::decode_text<EvidenceLocation>(text);
}

}  // namespace tamrel::document_canonical
