// ImageReceipt: what one preparation of an image set left behind — per member its size, OCR
// availability, visual withholding and the decision on every text region, and per canonical
// semantic chunk of the projection its stable key and fingerprints. Stored as compact JSON in
// `document_image_receipts`; persistence checks it against the canonical record and keeps chunk
// keys and region overrides stable across re-processing with it. The records are declared once
// here with the record codec (keys in the stored order, every key written, null for an absent
// value; unknown and repeated keys refused on reading). Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "document_canonical/json_words.h"
#include "documents/image_sets/image_manifest.h"

namespace tamrel::documents::image_sets {

enum class RegionRole : std::uint8_t { Learning, Metadata, Interface, Notice, OutsideSelection, Unresolved };
enum class RegionOverride : std::uint8_t { Include, Exclude, Metadata };

inline constexpr document_canonical::WordTable<RegionRole, 6> region_role_words{
    "RegionRole",
    {{{RegionRole::Learning, "learning"},
      {RegionRole::Metadata, "metadata"},
      {RegionRole::Interface, "interface"},
      {RegionRole::Notice, "notice"},
      {RegionRole::OutsideSelection, "outside_selection"},
      {RegionRole::Unresolved, "unresolved"}}}};
inline constexpr document_canonical::WordTable<RegionOverride, 3> region_override_words{
    "RegionOverride",
    {{{RegionOverride::Include, "include"}, {RegionOverride::Exclude, "exclude"}, {RegionOverride::Metadata, "metadata"}}}};

// True for the roles whose text enters the canonical projection.
constexpr bool region_role_keeps_text(RegionRole role) {
  return role == RegionRole::Learning || role == RegionRole::Unresolved;
}

// A half-open pixel rectangle [left, right) x [top, bottom) of a member's raster.
struct PixelBounds {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t right = 0;
  std::uint32_t bottom = 0;
  friend bool operator==(const PixelBounds&, const PixelBounds&) = default;
};

struct RegionDecision {
  std::string id;
  std::string text;
  std::optional<PixelBounds> bounds;
  RegionRole automatic_role = RegionRole::Learning;
  RegionRole role = RegionRole::Learning;
  std::string reason;
  std::optional<RegionOverride> override_action;
  std::optional<std::string> equivalent_to;
  friend bool operator==(const RegionDecision&, const RegionDecision&) = default;
};

struct MemberReceipt {
  std::string member_id;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool ocr_available = false;
  bool visual_withheld = false;
  std::vector<RegionDecision> regions;
  friend bool operator==(const MemberReceipt&, const MemberReceipt&) = default;
};

struct ChunkIdentity {
  std::string stable_key;
  std::string evidence_sha256;
  std::string projection_sha256;
  friend bool operator==(const ChunkIdentity&, const ChunkIdentity&) = default;
};

struct ImageReceipt {
  std::uint32_t version = 1;
  std::string document_id;
  std::string manifest_sha256;
  std::int64_t filter_revision = 1;
  std::vector<MemberReceipt> members;
  std::vector<ChunkIdentity> chunks;
  std::optional<ImageManifest> source_manifest;  // key left out when absent
  friend bool operator==(const ImageReceipt&, const ImageReceipt&) = default;
};

constexpr auto describe_json(json::For<PixelBounds>) {
  return json::record<PixelBounds>("PixelBounds", json::required("left", &PixelBounds::left),
                                   json::required("top", &PixelBounds::top),
                                   json::required("right", &PixelBounds::right),
                                   json::required("bottom", &PixelBounds::bottom));
}

}  // namespace tamrel::documents::image_sets

template <>
struct tamrel::json::Codec<tamrel::documents::image_sets::RegionRole>
    : tamrel::document_canonical::WordCodec<tamrel::documents::image_sets::region_role_words> {};
template <>
struct tamrel::json::Codec<tamrel::documents::image_sets::RegionOverride>
    : tamrel::document_canonical::WordCodec<tamrel::documents::image_sets::region_override_words> {};

namespace tamrel::documents::image_sets {

constexpr auto describe_json(json::For<RegionDecision>) {
  return json::record<RegionDecision>(
      "RegionDecision", json::required("id", &RegionDecision::id), json::required("text", &RegionDecision::text),
      json::optional("bounds", &RegionDecision::bounds),
      json::required("automaticRole", &RegionDecision::automatic_role),
      json::required("role", &RegionDecision::role), json::required("reason", &RegionDecision::reason),
      json::optional("overrideAction", &RegionDecision::override_action),
      json::optional("equivalentTo", &RegionDecision::equivalent_to));
}

constexpr auto describe_json(json::For<MemberReceipt>) {
  return json::record<MemberReceipt>("MemberReceipt", json::required("memberId", &MemberReceipt::member_id),
                                     json::required("width", &MemberReceipt::width),
                                     json::required("height", &MemberReceipt::height),
                                     json::required("ocrAvailable", &MemberReceipt::ocr_available),
                                     json::required("visualWithheld", &MemberReceipt::visual_withheld),
                                     json::required("regions", &MemberReceipt::regions));
}

constexpr auto describe_json(json::For<ChunkIdentity>) {
  return json::record<ChunkIdentity>("ChunkIdentity", json::required("stableKey", &ChunkIdentity::stable_key),
                                     json::required("evidenceSha256", &ChunkIdentity::evidence_sha256),
                                     json::required("projectionSha256", &ChunkIdentity::projection_sha256));
}

constexpr auto describe_json(json::For<ImageReceipt>) {
  return json::record<ImageReceipt>(
      "ImageReceipt", json::required("version", &ImageReceipt::version),
      json::required("documentId", &ImageReceipt::document_id),
      json::required("manifestSha256", &ImageReceipt::manifest_sha256),
      json::required("filterRevision", &ImageReceipt::filter_revision),
      json::required("members", &ImageReceipt::members), json::required("chunks", &ImageReceipt::chunks),
      json::optional("sourceManifest", &ImageReceipt::source_manifest).omit_when_none());
}

}  // namespace tamrel::documents::image_sets
