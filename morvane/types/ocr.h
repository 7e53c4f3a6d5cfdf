// OCR results: OcrElement is one recognised word, line, block or page with its outline on the
// page, its confidences and its optional rotation.
//
// Plain values; any thread may use its own.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "base/json/json.h"

namespace morvane {

struct OcrRectangle {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const OcrRectangle&, const OcrRectangle&) = default;
};

struct OcrQuadrilateral {
  std::array<std::array<std::uint32_t, 2>, 4> points{};

  friend bool operator==(const OcrQuadrilateral&, const OcrQuadrilateral&) = default;
};

using OcrBoundingGeometry = std::variant<OcrRectangle, OcrQuadrilateral>;

struct OcrConfidence {
  std::optional<double> detection;
  double recognition = 0.0;

  friend bool operator==(const OcrConfidence&, const OcrConfidence&) = default;
};

struct OcrRotation {
  double angle_degrees = 0.0;
  std::optional<double> confidence;

  friend bool operator==(const OcrRotation&, const OcrRotation&) = default;
};

enum class OcrElementLevel : std::uint8_t { Word, Line, Block, Page };

struct OcrElement {
  std::string text;
  OcrBoundingGeometry geometry;
  OcrConfidence confidence;
  OcrElementLevel level = OcrElementLevel::Line;
  std::optional<OcrRotation> rotation;
  std::uint32_t page_number = 1;
  std::optional<std::string> parent_id;
  std::map<std::string, tamrel::json::Value, std::less<>> backend_metadata;

  friend bool operator==(const OcrElement&, const OcrElement&) = default;
};

}  // namespace morvane
