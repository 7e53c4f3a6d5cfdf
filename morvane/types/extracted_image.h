// ExtractedImage is one image taken out of a document: its encoded bytes and format, where it
// stood, what is known about it, and, where OCR ran on it, the full result of that OCR pass
// (whose `content` is the image's recognised text).
//
// Plain values with deep copies; any thread may use its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "morvane/types/image_kind.h"
#include "morvane/types/optional_box.h"
#include "morvane/types/shared_records.h"

namespace morvane {

struct ExtractedDocument;

// A QR code decoded from an image.
struct QrCode {
  std::string payload;
  std::optional<float> confidence;

  friend bool operator==(const QrCode&, const QrCode&) = default;
};

struct ExtractedImage {
  std::vector<std::uint8_t> data;
  std::string format;
  std::uint32_t image_index = 0;
  std::optional<std::uint32_t> page_number;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<std::string> colorspace;
  std::optional<std::uint32_t> bits_per_component;
  bool is_mask = false;
  std::optional<std::string> description;
  OptionalBox<ExtractedDocument> ocr_result;
  std::optional<BoundingBox> bounding_box;
  std::optional<std::string> source_path;
  std::optional<ImageKind> image_kind;
  std::optional<float> kind_confidence;
  std::optional<std::uint32_t> cluster_id;
  std::optional<std::string> caption;
  std::optional<std::vector<QrCode>> qr_codes;
  std::optional<std::string> data_base64;

  friend bool operator==(const ExtractedImage&, const ExtractedImage&) = default;
};

}  // namespace morvane
