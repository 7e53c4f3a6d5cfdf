// EvidenceSelector names one piece of evidence inside a source: a run of its UTF-8 text as a
// half-open byte range, or an image. EvidenceImage names such an image: a card's image asset or
// an asset of a stored document. Both are embedded in knowledge records whose identities hash
// the selector's compact JSON text, so the written form is fixed to the byte:
//   {"kind":"text","start_byte":n,"end_byte":m}   {"kind":"image","image":I}
//   {"kind":"card_asset","id":s}                  {"kind":"document_asset","document_id":d,"asset_id":a}
// Reading takes an object only, "kind" anywhere but exactly once and with an exact tag value,
// every field of the variant once, nothing else, and no null. The records hold no invariant of
// their own (a start above the end reads and writes unchanged). Pure; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/json.h"
#include "document_canonical/json_words.h"

namespace tamrel::document_canonical {

struct CardAssetImage {
  std::string id;
  friend bool operator==(const CardAssetImage&, const CardAssetImage&) = default;
};

struct DocumentAssetImage {
  std::string document_id;
  std::string asset_id;
  friend bool operator==(const DocumentAssetImage&, const DocumentAssetImage&) = default;
};

using EvidenceImage = std::variant<CardAssetImage, DocumentAssetImage>;

struct TextSelector {
  std::uint64_t start_byte = 0;
  std::uint64_t end_byte = 0;
  friend bool operator==(const TextSelector&, const TextSelector&) = default;
};

struct ImageSelector {
  EvidenceImage image;
  friend bool operator==(const ImageSelector&, const ImageSelector&) = default;
};

// Equality is equality of variant and of every field, texts byte for byte.
using EvidenceSelector = std::variant<TextSelector, ImageSelector>;

constexpr auto describe_json(json::For<CardAssetImage>) {
  return json::record<CardAssetImage>("CardAssetImage", json::required("id", &CardAssetImage::id));
}
constexpr auto describe_json(json::For<DocumentAssetImage>) {
  return json::record<DocumentAssetImage>("DocumentAssetImage",
                                          json::required("document_id", &DocumentAssetImage::document_id),
                                          json::required("asset_id", &DocumentAssetImage::asset_id));
}
constexpr auto describe_json(json::For<EvidenceImage>) {
  return json::tagged<EvidenceImage>("EvidenceImage", "kind", json::variant<CardAssetImage>("card_asset", "CardAsset"),
                                     json::variant<DocumentAssetImage>("document_asset", "DocumentAsset"));
}

}  // namespace tamrel::document_canonical

template <>
struct tamrel::json::Codec<tamrel::document_canonical::EvidenceImage>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::document_canonical::EvidenceImage> {};

namespace tamrel::document_canonical {

constexpr auto describe_json(json::For<TextSelector>) {
  return json::record<TextSelector>("TextSelector", json::required("start_byte", &TextSelector::start_byte),
                                    json::required("end_byte", &TextSelector::end_byte));
}
constexpr auto describe_json(json::For<ImageSelector>) {
  return json::record<ImageSelector>("ImageSelector", json::required("image", &ImageSelector::image));
}
constexpr auto describe_json(json::For<EvidenceSelector>) {
  return json::tagged<EvidenceSelector>("EvidenceSelector", "kind", json::variant<TextSelector>("text", "Text"),
                                        json::variant<ImageSelector>("image", "Image"));
}

std::string write_evidence_selector_json(const EvidenceSelector& selector);
void write_evidence_selector_json(std::string& out, const EvidenceSelector& selector);
json::Value evidence_selector_to_value(const EvidenceSelector& selector);
std::expected<EvidenceSelector, json::JsonDecodeError> read_evidence_selector_json(std::string_view text);
std::expected<EvidenceSelector, json::JsonDecodeError> read_evidence_selector_value(const json::Value& value);

std::string write_evidence_image_json(const EvidenceImage& image);
json::Value evidence_image_to_value(const EvidenceImage& image);
std::expected<EvidenceImage, json::JsonDecodeError> read_evidence_image_json(std::string_view text);
std::expected<EvidenceImage, json::JsonDecodeError> read_evidence_image_value(const json::Value& value);

}  // namespace tamrel::document_canonical

template <>
struct tamrel::json::Codec<tamrel::document_canonical::EvidenceSelector>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::document_canonical::EvidenceSelector> {};
