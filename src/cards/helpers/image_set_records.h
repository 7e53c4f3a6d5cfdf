// The records that describe an image-set document and its processing: the manifest (which
// images, in which order, rotated and cropped how) and the receipt the processing leaves (per
// image results and the chunks produced, optionally with the manifest it started from). Read
// strictly from their stored JSON and written compactly in declared order; the image-set
// documents interpret their fields. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "base/json/value.h"

namespace tamrel::cards {

struct InclusionCrop {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const InclusionCrop&, const InclusionCrop&) = default;
};
constexpr auto describe_json(json::For<InclusionCrop>) {
  using R = InclusionCrop;
  return json::record<R>("InclusionCrop", json::required("left", &R::left), json::required("top", &R::top),
                         json::required("right", &R::right), json::required("bottom", &R::bottom));
}

struct ImageMember {
  std::string id;
  std::string original_filename;
  std::string media_type;
  std::string relative_path;
  std::uint64_t byte_size = 0;
  std::string sha256;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string pixel_sha256;
  std::string pixel_contract;
  std::uint8_t quarter_turns = 0;
  std::optional<InclusionCrop> inclusion;  // written as null when absent
  friend bool operator==(const ImageMember&, const ImageMember&) = default;
};
constexpr auto describe_json(json::For<ImageMember>) {
  using R = ImageMember;
  return json::record<R>(
      "ImageMember", json::required("id", &R::id), json::required("originalFilename", &R::original_filename),
      json::required("mediaType", &R::media_type), json::required("relativePath", &R::relative_path),
      json::required("byteSize", &R::byte_size), json::required("sha256", &R::sha256), json::required("width", &R::width),
      json::required("height", &R::height), json::required("pixelSha256", &R::pixel_sha256),
      json::required("pixelContract", &R::pixel_contract), json::required("quarterTurns", &R::quarter_turns),
      json::optional("inclusion", &R::inclusion));
}

struct ImageManifest {
  std::uint32_t version = 0;
  std::string document_id;
  std::int64_t revision = 0;
  std::vector<ImageMember> members;
  friend bool operator==(const ImageManifest&, const ImageManifest&) = default;
};
constexpr auto describe_json(json::For<ImageManifest>) {
  using R = ImageManifest;
  return json::record<R>("ImageManifest", json::required("version", &R::version),
                         json::required("documentId", &R::document_id), json::required("revision", &R::revision),
                         json::required("members", &R::members));
}

// One image's processing result; its OCR regions are the image-set documents' records, kept
// here as JSON values.
struct MemberReceipt {
  std::string member_id;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool ocr_available = false;
  bool visual_withheld = false;
  std::vector<json::Value> regions;
  friend bool operator==(const MemberReceipt&, const MemberReceipt&) = default;
};
constexpr auto describe_json(json::For<MemberReceipt>) {
  using R = MemberReceipt;
  return json::record<R>("MemberReceipt", json::required("memberId", &R::member_id), json::required("width", &R::width),
                         json::required("height", &R::height), json::required("ocrAvailable", &R::ocr_available),
                         json::required("visualWithheld", &R::visual_withheld), json::required("regions", &R::regions));
}

struct ChunkIdentity {
  std::string stable_key;
  std::string evidence_sha256;
  std::string projection_sha256;
  friend bool operator==(const ChunkIdentity&, const ChunkIdentity&) = default;
};
constexpr auto describe_json(json::For<ChunkIdentity>) {
  using R = ChunkIdentity;
  return json::record<R>("ChunkIdentity", json::required("stableKey", &R::stable_key),
                         json::required("evidenceSha256", &R::evidence_sha256),
                         json::required("projectionSha256", &R::projection_sha256));
}

struct ImageReceipt {
  std::uint32_t version = 0;
  std::string document_id;
  std::string manifest_sha256;
  std::int64_t filter_revision = 0;
  std::vector<MemberReceipt> members;
  std::vector<ChunkIdentity> chunks;
  std::optional<ImageManifest> source_manifest;  // the key is left out when absent
  friend bool operator==(const ImageReceipt&, const ImageReceipt&) = default;
};
constexpr auto describe_json(json::For<ImageReceipt>) {
  using R = ImageReceipt;
  return json::record<R>("ImageReceipt", json::required("version", &R::version),
                         json::required("documentId", &R::document_id),
                         json::required("manifestSha256", &R::manifest_sha256),
                         json::required("filterRevision", &R::filter_revision), json::required("members", &R::members),
                         json::required("chunks", &R::chunks),
                         json::optional("sourceManifest", &R::source_manifest).omit_when_none());
}

}  // namespace tamrel::cards
