// ImageManifest: the stored source of an image-set document — the document, the set's revision
// and its members in display order, each with its stored original, fingerprints, size, quarter
// turns and optional inclusion crop. Declared once here with the record codec (keys in the
// stored order, unknown and repeated keys refused); the manifest's validation, canonical bytes
// and paths are the image-set documents' own and are added beside it. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel::documents::image_sets {

struct InclusionCrop {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
  friend bool operator==(const InclusionCrop&, const InclusionCrop&) = default;
};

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
  std::optional<InclusionCrop> inclusion;
  friend bool operator==(const ImageMember&, const ImageMember&) = default;
};

struct ImageManifest {
  std::uint32_t version = 1;
  std::string document_id;
  std::int64_t revision = 1;
  std::vector<ImageMember> members;
  friend bool operator==(const ImageManifest&, const ImageManifest&) = default;
};

constexpr auto describe_json(json::For<InclusionCrop>) {
  return json::record<InclusionCrop>("InclusionCrop", json::required("left", &InclusionCrop::left),
                                     json::required("top", &InclusionCrop::top),
                                     json::required("right", &InclusionCrop::right),
                                     json::required("bottom", &InclusionCrop::bottom));
}

constexpr auto describe_json(json::For<ImageMember>) {
  return json::record<ImageMember>(
      "ImageMember", json::required("id", &ImageMember::id),
      json::required("originalFilename", &ImageMember::original_filename),
      json::required("mediaType", &ImageMember::media_type),
      json::required("relativePath", &ImageMember::relative_path),
      json::required("byteSize", &ImageMember::byte_size), json::required("sha256", &ImageMember::sha256),
      json::required("width", &ImageMember::width), json::required("height", &ImageMember::height),
      json::required("pixelSha256", &ImageMember::pixel_sha256),
      json::required("pixelContract", &ImageMember::pixel_contract),
      json::required("quarterTurns", &ImageMember::quarter_turns),
      json::optional("inclusion", &ImageMember::inclusion));
}

constexpr auto describe_json(json::For<ImageManifest>) {
  return json::record<ImageManifest>("ImageManifest", json::required("version", &ImageManifest::version),
                                     json::required("documentId", &ImageManifest::document_id),
                                     json::required("revision", &ImageManifest::revision),
                                     json::required("members", &ImageManifest::members));
}

}  // namespace tamrel::documents::image_sets
