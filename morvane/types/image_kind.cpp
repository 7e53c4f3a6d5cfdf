#include "morvane/types/image_kind.h"

#include <array>

namespace morvane {

std::string_view image_kind_name(ImageKind kind) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "photograph", "diagram", "chart", "drawing",       "text_block", "decoration",
      "logo",       "icon",    "tile_fragment", "mask", "page_raster", "unknown"};
  return kNames[static_cast<std::size_t>(kind)];
}

ImageKindGuess classify_image_kind(std::span<const std::uint8_t> /*data*/, std::string_view format,
                                   std::optional<std::uint32_t> width,
                                   std::optional<std::uint32_t> height,
                                   std::optional<std::string_view> colorspace,
                                   std::optional<std::uint32_t> bits_per_component, bool is_mask) {
  if (is_mask) return {ImageKind::Mask, 0.95F};
  const std::uint32_t w = width.value_or(1);
  const std::uint32_t h = height.value_or(1);
  if (w == 0 || h == 0) return {ImageKind::Unknown, 0.0F};

  const std::uint64_t area = static_cast<std::uint64_t>(w) * h;
  const double ratio = static_cast<double>(w) / static_cast<double>(h);
  if (area <= 4095) {
    if (ratio > 0.8 && ratio < 1.2) return {ImageKind::Icon, 0.85F};
    if ((ratio < 0.8 || ratio > 1.2) && ratio >= 0.2 && ratio <= 5.0) {
      return {ImageKind::Decoration, 0.65F};
    }
    if (ratio < 0.2 || ratio > 5.0) return {ImageKind::Decoration, 0.8F};
    // A ratio of exactly 0.8 or 1.2 matches no small-image rule and goes on.
  }
  if (colorspace == "Gray" && bits_per_component == 1U) return {ImageKind::TextBlock, 0.75F};
  if (colorspace == "CMYK" && bits_per_component == 8U) return {ImageKind::Photograph, 0.7F};
  if (format == "jpeg" && area > 640000) return {ImageKind::Photograph, 0.85F};
  if (format == "flate" && colorspace == "Indexed") return {ImageKind::Diagram, 0.65F};
  if (format == "ccitt") return {ImageKind::Mask, 0.85F};
  return {ImageKind::Unknown, 0.5F};
}

}  // namespace morvane
