#include "document_canonical/evidence_selector.h"

namespace tamrel::document_canonical {
namespace {

// A value built from the compact text has the same keys in the same order, so writing it gives
// the same bytes again.
template <class T>
json::Value to_value(const T& record) {
  return json::parse(json::encode(record)).value();
}

}  // namespace

std::string write_evidence_selector_json(const EvidenceSelector& selector) { return json::encode(selector); }

void write_evidence_selector_json(std::string& out, const EvidenceSelector& selector) {
  json::encode_into(out, selector);
}

json::Value evidence_selector_to_value(const EvidenceSelector& selector) { return to_value(selector); }

std::expected<EvidenceSelector, json::JsonDecodeError> read_evidence_selector_json(std::string_view text) {
  return json::decode_text<EvidenceSelector>(text);
}

std::expected<EvidenceSelector, json::JsonDecodeError> read_evidence_selector_value(const json::Value& value) {
  return json::decode<EvidenceSelector>(value);
}

std::string write_evidence_image_json(const EvidenceImage& image) { return json::encode(image); }

json::Value evidence_image_to_value(const EvidenceImage& image) { return to_value(image); }

std::expected<EvidenceImage, json::JsonDecodeError> read_evidence_image_json(std::string_view text) {
  return json::decode_text<EvidenceImage>(text);
}

std::expected<EvidenceImage, json::JsonDecodeError> read_evidence_image_value(const json::Value& value) {
  return json::decode<EvidenceImage>(value);
}

}  // namespace tamrel::document_canonical
