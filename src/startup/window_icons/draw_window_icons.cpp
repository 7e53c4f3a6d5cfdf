// tamrel-draw-window-icons: draws the application's window icons as raw RGBA files (8 bits per
// channel, straight alpha, row by row) for the build to embed:
//
//   tamrel-draw-window-icons OUTPUT_FOLDER
//       writes window-icon-16x16.rgba and window-icon-1254x1254.rgba
//
// The artwork is our own: a blue rounded tile holding two study cards, an amber one behind a
// white one with three lines of text. Shapes are signed-distance functions, so both sizes come
// from one description with smooth edges.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Colour {
  float red;
  float green;
  float blue;
};

// Premultiplied colour with coverage.
struct Pixel {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 0;
};

struct RoundedBox {
  float centre_x;
  float centre_y;
  float half_width;
  float half_height;
  float radius;
  float angle_degrees;
};

// Distance from (x, y) to the box's edge, negative inside, in the icon's unit square.
float box_distance(const RoundedBox& box, float x, float y) {
  const float angle = box.angle_degrees * 3.14159265f / 180.0f;
  const float dx = x - box.centre_x;
  const float dy = y - box.centre_y;
  const float local_x = std::cos(angle) * dx + std::sin(angle) * dy;
  const float local_y = -std::sin(angle) * dx + std::cos(angle) * dy;
  const float qx = std::abs(local_x) - box.half_width + box.radius;
  const float qy = std::abs(local_y) - box.half_height + box.radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - box.radius;
}

// A box placed in the frame of another (a line of text on a card).
RoundedBox on_card(const RoundedBox& card, float offset_x, float offset_y, float half_width, float half_height) {
  const float angle = -card.angle_degrees * 3.14159265f / 180.0f;
  const float x = card.centre_x + std::cos(angle) * offset_x + std::sin(angle) * offset_y;
  const float y = card.centre_y - std::sin(angle) * offset_x + std::cos(angle) * offset_y;
  return RoundedBox{x, y, half_width, half_height, half_height, card.angle_degrees};
}

void paint(Pixel& pixel, Colour colour, float coverage) {
  if (coverage <= 0) return;
  const float keep = 1.0f - coverage;
  pixel.red = colour.red * coverage + pixel.red * keep;
  pixel.green = colour.green * coverage + pixel.green * keep;
  pixel.blue = colour.blue * coverage + pixel.blue * keep;
  pixel.alpha = coverage + pixel.alpha * keep;
}

std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

std::vector<std::uint8_t> draw(int side) {
  const RoundedBox tile{0.5f, 0.5f, 0.47f, 0.47f, 0.2f, 0.0f};
  const RoundedBox back_card{0.43f, 0.45f, 0.22f, 0.27f, 0.045f, -14.0f};
  const RoundedBox front_card{0.57f, 0.56f, 0.22f, 0.27f, 0.045f, 8.0f};
  const RoundedBox lines[] = {
      on_card(front_card, 0.0f, -0.12f, 0.14f, 0.028f),
      on_card(front_card, 0.0f, -0.01f, 0.14f, 0.028f),
      on_card(front_card, -0.05f, 0.10f, 0.09f, 0.028f),
  };
  const Colour tile_top{0.23f, 0.53f, 1.0f};
  const Colour tile_bottom{0.14f, 0.33f, 0.77f};
  const Colour amber{1.0f, 0.77f, 0.30f};
  const Colour paper{0.97f, 0.98f, 0.99f};
  const Colour ink{0.14f, 0.33f, 0.77f};

  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
  const float pixel_size = 1.0f / static_cast<float>(side);
  // Coverage of a shape at a pixel centre: the signed distance measured in pixels.
  auto coverage = [&](const RoundedBox& box, float x, float y) {
    return std::clamp(0.5f - box_distance(box, x, y) / pixel_size, 0.0f, 1.0f);
  };
  for (int row = 0; row < side; ++row) {
    const float y = (static_cast<float>(row) + 0.5f) * pixel_size;
    const float shade = std::clamp((y - 0.03f) / 0.94f, 0.0f, 1.0f);
    const Colour tile_colour{tile_top.red + (tile_bottom.red - tile_top.red) * shade,
                             tile_top.green + (tile_bottom.green - tile_top.green) * shade,
                             tile_top.blue + (tile_bottom.blue - tile_top.blue) * shade};
    for (int column = 0; column < side; ++column) {
      const float x = (static_cast<float>(column) + 0.5f) * pixel_size;
      Pixel pixel;
      const float tile_coverage = coverage(tile, x, y);
      paint(pixel, tile_colour, tile_coverage);
      paint(pixel, amber, coverage(back_card, x, y) * tile_coverage);
      paint(pixel, paper, coverage(front_card, x, y) * tile_coverage);
      for (const RoundedBox& line : lines) paint(pixel, ink, coverage(line, x, y) * tile_coverage);

      std::uint8_t* out = &rgba[(static_cast<std::size_t>(row) * side + column) * 4];
      if (pixel.alpha > 0) {
        out[0] = to_byte(pixel.red / pixel.alpha);
        out[1] = to_byte(pixel.green / pixel.alpha);
        out[2] = to_byte(pixel.blue / pixel.alpha);
      }
      out[3] = to_byte(pixel.alpha);
    }
  }
  return rgba;
}

bool write_icon(const std::filesystem::path& folder, int side) {
  const std::vector<std::uint8_t> rgba = draw(side);
  const std::filesystem::path path =
      folder / ("window-icon-" + std::to_string(side) + "x" + std::to_string(side) + ".rgba");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "tamrel-draw-window-icons: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tamrel-draw-window-icons OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "tamrel-draw-window-icons: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  return write_icon(folder, 16) && write_icon(folder, 1254) ? 0 : 1;
}
