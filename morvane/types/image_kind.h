// ImageKind says what an extracted image probably shows; classify_image_kind guesses it, with a
// confidence, from the few facts known without decoding the pixels (size, format, colour space,
// bit depth, mask flag). Every extractor that fills an ExtractedImage calls it once per image.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace morvane {

enum class ImageKind : std::uint8_t {
  Photograph,
  Diagram,
  Chart,
  Drawing,
  TextBlock,
  Decoration,
  Logo,
  Icon,
  TileFragment,
  Mask,
  PageRaster,
  Unknown,
};

std::string_view image_kind_name(ImageKind kind);  // "photograph", ..., "text_block", ...

struct ImageKindGuess {
  ImageKind kind = ImageKind::Unknown;
  float confidence = 0.0F;

  friend bool operator==(const ImageKindGuess&, const ImageKindGuess&) = default;
};

// The first of eleven rules that applies decides. `data` is accepted and not looked at; an absent
// width or height counts as 1; text comparisons are exact.
ImageKindGuess classify_image_kind(std::span<const std::uint8_t> data, std::string_view format,
                                   std::optional<std::uint32_t> width,
                                   std::optional<std::uint32_t> height,
                                   std::optional<std::string_view> colorspace,
                                   std::optional<std::uint32_t> bits_per_component, bool is_mask);

}  // namespace morvane
